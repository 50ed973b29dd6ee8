#include "cli/postgresql/postgresql_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "text/shown_text.h"

namespace lunafer::cli::postgresql {
namespace {

using Clock = std::chrono::steady_clock;

const Libpq& Pq() {
    return LoadedLibpq();
}

// How long a connection may take when connect_timeout does not say, and one statement.
constexpr int DEFAULT_CONNECT_S = 10;
constexpr auto STATEMENT_BOUND = std::chrono::seconds(30);

struct OptionsDeleter {
    void operator()(PQconninfoOption* options) const { Pq().PQconninfoFree(options); }
};
using OptionList = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

const char* ValueOf(const PQconninfoOption* options, std::string_view keyword) {
    for (const PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
        if (keyword == o->keyword) {
            return o->val != nullptr && *o->val != '\0' ? o->val : nullptr;
        }
    }
    return nullptr;
}

bool Secret(const PQconninfoOption& option) {
    return option.dispchar != nullptr && (option.dispchar[0] == '*' || option.dispchar[0] == 'D');
}

// The server's notices (a table that exists already, say) are debug lines, not standard error's.
void OnNotice(void* /*unused*/, const char* message) {
    diag::Debug(diag::Category::Station, [message] { return "the database says: " + OneLine(message); });
}

}  // namespace

std::string OneLine(std::string_view message) {
    std::string line;
    for (const char c : message) {
        if (c == '\n' || c == '\t' || c == '\r') {
            if (!line.empty() && line.back() != ' ') {
                line.push_back(' ');
            }
        } else {
            line.push_back(c);
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) {
        line.pop_back();
    }
    return TerminalText(line);
}

std::variant<Target, std::string> DescribeTarget(const std::string& conninfo) {
    if (auto loaded = LoadLibpq(); std::holds_alternative<std::string>(loaded)) {
        return "--log names a database, but " + std::get<std::string>(loaded) + ".";
    }
    char* error = nullptr;
    // A URI that held a password was refused before this: libpq's message, which may quote the
    // URI, quotes nothing secret.
    const OptionList given(Pq().PQconninfoParse(conninfo.c_str(), &error));
    if (!given) {
        std::string message = error != nullptr ? OneLine(error) : std::string("out of memory");
        Pq().PQfreemem(error);
        return "--log: the database's address cannot be read: " + message + ".";
    }
    if (ValueOf(given.get(), "password") != nullptr || ValueOf(given.get(), "sslpassword") != nullptr) {
        return std::string("--log: the database's address holds a password: put it in ~/.pgpass instead.");
    }
    const OptionList defaults(Pq().PQconndefaults());  // the PG* variables and libpq's own defaults
    const auto value = [&](std::string_view keyword) -> std::string {
        const char* v = ValueOf(given.get(), keyword);
        v = v != nullptr ? v : ValueOf(defaults.get(), keyword);
        return v != nullptr ? v : "";
    };
    Target target;
    std::string user = value("user");
    std::string dbname = value("dbname");
    if (dbname.empty()) {
        dbname = user;  // as libpq does
    }
    const std::pair<std::string_view, std::string> parts[] = {
        {"service", value("service")}, {"host", value("host")}, {"hostaddr", value("hostaddr")},
        {"port", value("port")},       {"dbname", dbname},      {"user", user}};
    for (const auto& [keyword, v] : parts) {
        target.identity += std::string(keyword) + "=" + v + "\n";
        if (!v.empty()) {
            target.shown += (target.shown.empty() ? "" : " ") + std::string(keyword) + "=" + TerminalText(v);
        }
    }
    if (target.shown.empty()) {
        target.shown = "(libpq's defaults)";
    }
    return target;
}

Connection::Connection() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Connection::~Connection() {
    Close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void Connection::Close() {
    if (conn_ != nullptr) {
        Pq().PQfinish(conn_);
        conn_ = nullptr;
    }
}

void Connection::Interrupt() {
    interrupted_ = true;
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

Connection::Wait Connection::AwaitSocket(bool forWriting, Clock::time_point until) const {
    for (;;) {
        if (interrupted_) {
            return Wait::Interrupted;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return Wait::TimedOut;
        }
        pollfd fds[2] = {{Pq().PQsocket(conn_), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                         {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            return Wait::Failed;
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            return Wait::Interrupted;
        }
        if (ready > 0 && fds[0].revents != 0) {
            return Wait::Ready;
        }
    }
}

std::string Connection::Failure(std::string_view what) const {
    const char* message = conn_ != nullptr ? Pq().PQerrorMessage(conn_) : nullptr;
    std::string text = message != nullptr ? OneLine(message) : std::string();
    return text.empty() ? std::string(what) : text;
}

std::optional<std::string> Connection::Open(const std::string& conninfo) {
    Close();
    if (auto loaded = LoadLibpq(); std::holds_alternative<std::string>(loaded)) {
        return std::get<std::string>(loaded);
    }
    // Ours first and the address's after, so that what the user gave wins; the texts are UTF-8.
    std::vector<const char*> keywords = {"fallback_application_name"};
    std::vector<const char*> values = {"lunaferctl"};
    if (!conninfo.empty()) {
        keywords.push_back("dbname");
        values.push_back(conninfo.c_str());
    }
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = Pq().PQconnectStartParams(keywords.data(), values.data(), 1);
    if (conn_ == nullptr) {
        return std::string("out of memory");
    }
    Pq().PQsetNoticeProcessor(conn_, &OnNotice, nullptr);
    int timeoutS = DEFAULT_CONNECT_S;
    {
        const OptionList used(Pq().PQconninfo(conn_));
        if (const char* timeout = ValueOf(used.get(), "connect_timeout");
            timeout != nullptr && std::atoi(timeout) > 0) {
            timeoutS = std::max(2, std::atoi(timeout));  // libpq's own floor
        }
    }
    const Clock::time_point until = Clock::now() + std::chrono::seconds(timeoutS);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (Pq().PQstatus(conn_) != CONNECTION_BAD && status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        const Wait wait = AwaitSocket(status == PGRES_POLLING_WRITING, until);
        if (wait == Wait::TimedOut) {
            Close();
            return "no answer within " + std::to_string(timeoutS) + " s (connect_timeout)";
        }
        if (wait != Wait::Ready) {
            Close();
            return std::string(wait == Wait::Interrupted ? "interrupted" : "the wait for it failed");
        }
        status = Pq().PQconnectPoll(conn_);
    }
    if (Pq().PQstatus(conn_) != CONNECTION_OK) {
        std::string why = Failure("the connection failed");
        Close();
        return why;
    }
    diag::Debug(diag::Category::Station, [this] { return "connected to the database: " + Shown(); });
    return std::nullopt;
}

std::string Connection::Shown() const {
    if (conn_ == nullptr) {
        return {};
    }
    const OptionList used(Pq().PQconninfo(conn_));
    std::string shown;
    for (const PQconninfoOption* o = used.get(); o != nullptr && o->keyword != nullptr; ++o) {
        // What differs from libpq's built-in defaults, never a password.
        const bool set =
            o->val != nullptr && *o->val != '\0' && (o->compiled == nullptr || std::strcmp(o->val, o->compiled) != 0);
        if (set && !Secret(*o)) {
            shown += (shown.empty() ? "" : " ") + std::string(o->keyword) + "=" + TerminalText(o->val);
        }
    }
    return shown;
}

std::optional<std::string> Connection::Send(std::string_view sql, const Params& params) {
    if (conn_ == nullptr) {
        return std::string("not connected");
    }
    const std::string text(sql);
    int sent = 0;
    if (params.empty()) {
        sent = Pq().PQsendQuery(conn_, text.c_str());
    } else {
        std::vector<const char*> values;
        for (const std::optional<std::string>& param : params) {
            values.push_back(param ? param->c_str() : nullptr);
        }
        sent = Pq().PQsendQueryParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0);
    }
    if (sent != 1) {
        return Failure("the statement could not be sent");
    }
    // A statement that does not fit the socket's buffer at once is flushed as it drains.
    while (Pq().PQflush(conn_) == 1) {
        if (AwaitSocket(true, Clock::now() + STATEMENT_BOUND) != Wait::Ready) {
            return std::string("the statement could not be sent in time");
        }
    }
    return std::nullopt;
}

std::variant<Result, std::string> Connection::NextResult(Clock::time_point until) {
    while (Pq().PQisBusy(conn_) != 0) {
        const Wait wait = AwaitSocket(false, until);
        if (wait == Wait::TimedOut) {
            return std::string("no answer within 30 s");
        }
        if (wait != Wait::Ready) {
            return std::string(wait == Wait::Interrupted ? "interrupted" : "the wait for it failed");
        }
        if (Pq().PQconsumeInput(conn_) != 1) {
            return Failure("the connection was lost");
        }
    }
    return Result(Pq().PQgetResult(conn_));
}

std::variant<Result, std::string> Connection::Run(std::string_view sql, const Params& params) {
    if (std::optional<std::string> error = Send(sql, params)) {
        return *error;
    }
    const Clock::time_point until = Clock::now() + STATEMENT_BOUND;
    Result last;
    std::optional<std::string> error;
    for (;;) {
        auto next = NextResult(until);
        if (auto* why = std::get_if<std::string>(&next)) {
            return *why;
        }
        Result result = std::move(std::get<Result>(next));
        if (!result) {
            break;
        }
        const ExecStatusType status = Pq().PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !error) {
            const char* message = Pq().PQresultErrorMessage(result.get());
            error = message != nullptr && *message != '\0' ? OneLine(message) : Failure("the statement failed");
        }
        last = std::move(result);
    }
    if (error) {
        return *error;
    }
    if (!last) {
        return std::string("the database gave no result");
    }
    return last;
}

std::optional<std::string> Connection::RunRows(std::string_view sql, const Params& params,
                                               const std::function<void(const PGresult& row)>& onRow) {
    if (std::optional<std::string> error = Send(sql, params)) {
        return error;
    }
    Pq().PQsetSingleRowMode(conn_);
    std::optional<std::string> error;
    for (;;) {
        auto next = NextResult(Clock::now() + STATEMENT_BOUND);
        if (auto* why = std::get_if<std::string>(&next)) {
            return *why;
        }
        const Result result = std::move(std::get<Result>(next));
        if (!result) {
            return error;
        }
        const ExecStatusType status = Pq().PQresultStatus(result.get());
        if (status == PGRES_SINGLE_TUPLE) {
            if (!error) {
                onRow(*result);
            }
        } else if (status != PGRES_TUPLES_OK && !error) {
            const char* message = Pq().PQresultErrorMessage(result.get());
            error = message != nullptr && *message != '\0' ? OneLine(message) : Failure("the query failed");
        }
    }
}

}  // namespace lunafer::cli::postgresql

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/postgresql/libpq.h"

namespace lunafer::cli::postgresql {

// What a PostgreSQL address names, worked out before connecting: the text that messages name the
// database by (host, port, name and user: never a password), and the identity that tells one
// database from another (the spool's name is made of it).
struct Target {
    std::string shown;
    std::string identity;
};
// `conninfo` as ReadLogTarget gives it (a URI, or empty for the environment's); why it cannot be
// read, otherwise.
std::variant<Target, std::string> DescribeTarget(const std::string& conninfo);

struct ResultDeleter {
    void operator()(PGresult* result) const { LoadedLibpq().PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One libpq connection whose every wait is bounded and can be cut short from another thread:
// libpq's asynchronous calls, with poll() on its socket and on an event that Interrupt sets.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to `conninfo` (connect_timeout, else 10 s); why not, otherwise.
    std::optional<std::string> Open(const std::string& conninfo);
    bool IsOpen() const { return conn_ != nullptr; }
    void Close();
    // Runs one statement (with `params` as text values, null for SQL null), or several without
    // params, and gives the last result; why it failed, otherwise. `rowByRow` hands each row of a
    // query to `onRow` as it comes, so that a large result never sits in memory whole.
    using Params = std::vector<std::optional<std::string>>;
    std::variant<Result, std::string> Run(std::string_view sql, const Params& params = {});
    std::optional<std::string> RunRows(std::string_view sql, const Params& params,
                                       const std::function<void(const PGresult& row)>& onRow);
    // The connection's options a user may see (never a password), for --verbose.
    std::string Shown() const;
    // From any thread: the wait in progress ends at once, and every later one, failed.
    void Interrupt();

private:
    enum class Wait { Ready, TimedOut, Interrupted, Failed };
    Wait AwaitSocket(bool forWriting, std::chrono::steady_clock::time_point until) const;
    std::optional<std::string> Send(std::string_view sql, const Params& params);
    std::variant<Result, std::string> NextResult(std::chrono::steady_clock::time_point until);
    std::string Failure(std::string_view what) const;

    PGconn* conn_ = nullptr;
    int wakeFd_ = -1;
    std::atomic<bool> interrupted_{false};
};

// libpq's (or the server's) message on one line, its control characters escaped.
std::string OneLine(std::string_view message);

}  // namespace lunafer::cli::postgresql

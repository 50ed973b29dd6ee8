#pragma once

#include <libpq-fe.h>

#include <string>
#include <variant>

namespace lunafer::cli::postgresql {

// The libpq functions the adapter calls, each with the type libpq-fe.h declares.
#define LUNAFER_LIBPQ_FUNCTIONS(F) \
    F(PQclear)                     \
    F(PQconndefaults)              \
    F(PQconnectPoll)               \
    F(PQconnectStartParams)        \
    F(PQconninfo)                  \
    F(PQconninfoFree)              \
    F(PQconninfoParse)             \
    F(PQconsumeInput)              \
    F(PQerrorMessage)              \
    F(PQfinish)                    \
    F(PQflush)                     \
    F(PQfreemem)                   \
    F(PQgetResult)                 \
    F(PQgetisnull)                 \
    F(PQgetvalue)                  \
    F(PQisBusy)                    \
    F(PQnfields)                   \
    F(PQntuples)                   \
    F(PQresultErrorMessage)        \
    F(PQresultStatus)              \
    F(PQsendQuery)                 \
    F(PQsendQueryParams)           \
    F(PQsetNoticeProcessor)        \
    F(PQsetSingleRowMode)          \
    F(PQsocket)                    \
    F(PQstatus)

// libpq, loaded from libpq.so.5 the first time a database is used: a command that never uses one
// does not load it, nor what it loads (OpenSSL, Kerberos, LDAP...), which would make every start
// of lunaferctl several times longer (docs/PERFORMANCE.md).
struct Libpq {
#define LUNAFER_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    LUNAFER_LIBPQ_FUNCTIONS(LUNAFER_LIBPQ_MEMBER)
#undef LUNAFER_LIBPQ_MEMBER
};

// The library, loaded once (from any thread) and kept; why it cannot be, otherwise.
std::variant<const Libpq*, std::string> LoadLibpq();
// The library once LoadLibpq has given it.
const Libpq& LoadedLibpq();

}  // namespace lunafer::cli::postgresql

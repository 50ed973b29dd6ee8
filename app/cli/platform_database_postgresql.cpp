#include "app/cli/platform_database.h"
#include "cli/postgresql/postgresql_database.h"

namespace lunafer::cli {

std::variant<PlatformDatabase, std::string> OpenPlatformDatabase(const std::string& conninfo) {
    auto described = postgresql::DescribeTarget(conninfo);
    if (auto* why = std::get_if<std::string>(&described)) {
        return std::move(*why);
    }
    postgresql::Target& target = std::get<postgresql::Target>(described);
    auto database = std::make_unique<postgresql::PostgresDatabase>(conninfo, target.shown);
    return PlatformDatabase{target.shown, target.identity, std::move(database)};
}

std::variant<std::unique_ptr<RecordSource>, std::string> OpenPlatformRecordSource(const std::string& conninfo) {
    auto described = postgresql::DescribeTarget(conninfo);
    if (auto* why = std::get_if<std::string>(&described)) {
        return std::move(*why);
    }
    return std::make_unique<postgresql::PostgresRecordSource>(conninfo, std::get<postgresql::Target>(described).shown);
}

}  // namespace lunafer::cli

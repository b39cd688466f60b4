/*
 * Turns the command table and the record field tables into the JSON text of the bridge contract.
 * bridge_contract_json has command_line and record_line render each entry as a finished one-line
 * object, collects these in two vectors and joins them into the outer document. Apart from the
 * name UpdateInfo, no command or record is spelled out here, so the text follows the tables when
 * they change.
 */
#include "main/contract.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string_view>
#include <vector>

#include "main/dispatcher.h"
#include "main/update/updater.h"
#include "records/answers.h"
#include "support/json_writer.h"

namespace tessarka {
namespace {

std::string_view runs_name(CommandRuns runs) {
    return runs == CommandRuns::Task ? "task" : "ui";
}

std::string command_line(const CommandSpec& spec) {
    JsonWriter w;
    w.begin_object().key("name").string(spec.name).key("runs").string(runs_name(spec.runs));
    w.key("args").begin_array();
    for (const ArgSpec& arg : spec.args) {
        w.begin_object().key("key").string(arg.key).key("type").string(arg.type);
        w.key("optional").boolean(arg.optional).end_object();
    }
    w.end_array().key("answer").string(spec.answer).end_object();
    return std::move(w).text();
}

template <typename Fields>
std::string record_line(std::string_view name, const Fields& fields) {
    JsonWriter w;
    w.begin_object().key("name").string(name).key("fields").begin_array();
    records::for_each_field(fields, [&](const auto& f, std::size_t) {
        const records::FieldType type = records::field_type(f);
        w.begin_object().key("key").string(f.key).key("type").string(type.type);
        w.key("nullable").boolean(type.nullable).end_object();
    });
    w.end_array().end_object();
    return std::move(w).text();
}

}  // namespace

std::string bridge_contract_json() {
    std::vector<std::string> commands;
    for (const CommandSpec& spec : command_table()) commands.push_back(command_line(spec));
    std::vector<std::string> records;
    records::for_each_record_table(
        [&](std::string_view name, const auto& fields) { records.push_back(record_line(name, fields)); });
    // UpdateInfo is added by hand because its field table comes from the updater and is not passed
    // through the loop above.
    records.push_back(record_line("UpdateInfo", kUpdateInfoFields));
    // Doubled braces are fmt's escape for literal ones; the joined items go in unescaped because
    // each is already JSON.
    return fmt::format("{{\n  \"commands\": [\n    {}\n  ],\n  \"records\": [\n    {}\n  ]\n}}\n",
                       fmt::join(commands, ",\n    "), fmt::join(records, ",\n    "));
}

}  // namespace tessarka

// The one description of a record: for each field its key in the JSON the pages exchange, its
// column in the record's table and the member that holds it, in table order. The JSON writer, the
// decoders, the repositories' binders, row mappers and column lists all walk this table, so a
// field is added or renamed in one place.
//
//     inline constexpr auto kLibraryFields = std::tuple{
//         field<&LocalLibraryRecord::id>("id", "id"),
//         field<&LocalLibraryRecord::server_id>("serverId", "server_id"), ...};
//
// A member's type decides how it is written, read and bound: std::string, std::int64_t and bool
// are required values, std::optional<std::string> and std::optional<std::int64_t> may be null.
// The answers and event payloads the pages receive also hold std::int32_t, std::uint32_t (std::optional
// of one may be null), a nested record (std::optional of one may be null) and a list of records; those
// are only written. A record that is only written has no
// column, and its fields are made with the key alone:
//
//     inline constexpr auto kManagedPdfLocationFields = std::tuple{
//         field<&ManagedPdfLocation::item_id>("itemId"), ...};
//
// Each record type that appears in a field of another names itself with `record_name`, so that
// `field_type` can describe the field to the pages' side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json_record_fields.h"
#include "support/json_writer.h"

namespace tessarka::records {

template <auto Member>
struct Field {
    static constexpr auto member = Member;
    std::string_view key;     // in the JSON object
    std::string_view column;  // in the table
};

template <auto Member>
constexpr Field<Member> field(std::string_view key, std::string_view column = {}) {
    return {key, column};
}

// The name a record type goes by in the description of its fields (see `field_type`).
template <typename R>
inline constexpr std::string_view record_name{};

// Calls `visit(field, index)` for each field of the table, in table order.
template <typename Fields, typename Visit>
constexpr void for_each_field(const Fields& fields, Visit&& visit) {
    std::apply(
        [&](const auto&... f) {
            std::size_t index = 0;
            (visit(f, index++), ...);
        },
        fields);
}

template <typename Fields>
inline constexpr std::size_t field_count = std::tuple_size_v<Fields>;

namespace detail {
inline void write_value(JsonWriter& w, const std::string& v) {
    w.string(v);
}
inline void write_value(JsonWriter& w, const std::optional<std::string>& v) {
    w.optional_string(v);
}
inline void write_value(JsonWriter& w, std::int64_t v) {
    w.integer(v);
}
inline void write_value(JsonWriter& w, const std::optional<std::int64_t>& v) {
    w.optional_integer(v);
}
inline void write_value(JsonWriter& w, std::int32_t v) {
    w.integer(v);
}
inline void write_value(JsonWriter& w, std::uint32_t v) {
    w.integer(v);
}
inline void write_value(JsonWriter& w, const std::optional<std::uint32_t>& v) {
    if (v) {
        w.integer(*v);
    } else {
        w.null();
    }
}
inline void write_value(JsonWriter& w, bool v) {
    w.boolean(v);
}
// A nested record, or a list of them, with its own write_json.
template <typename R>
void write_value(JsonWriter& w, const R& v) {
    write_json(w, v);
}
template <typename R>
void write_value(JsonWriter& w, const std::optional<R>& v) {
    if (v) {
        write_json(w, *v);
    } else {
        w.null();
    }
}

template <typename T>
struct is_vector : std::false_type {};
template <typename T>
struct is_vector<std::vector<T>> : std::true_type {
    using element = T;
};

template <typename T>
std::string type_name() {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "i64";
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return "i32";
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return "u32";
    } else if constexpr (is_vector<T>::value) {
        return type_name<typename is_vector<T>::element>() + "[]";
    } else {
        static_assert(!record_name<T>.empty(), "a nested record names itself with record_name");
        return std::string(record_name<T>);
    }
}
}  // namespace detail

// How a field is described to the pages' side: the type of its value ("string", "boolean",
// "i64", "i32", "u32", a record name, or one of these followed by "[]" for a list) and whether it may be
// null.
struct FieldType {
    std::string type;
    bool nullable = false;
};

template <typename F>
FieldType field_type(const F&) {
    using T = typename json::detail::member_traits<std::remove_cv_t<decltype(F::member)>>::type;
    if constexpr (json::detail::is_optional<T>::value) {
        return {detail::type_name<typename json::detail::is_optional<T>::inner>(), true};
    } else {
        return {detail::type_name<T>(), false};
    }
}

// The record as a compact JSON object: every key in table order, null for a field without a value.
template <typename R, typename Fields>
void write_record(JsonWriter& w, const R& record, const Fields& fields) {
    w.begin_object();
    for_each_field(fields, [&](const auto& f, std::size_t) {
        w.key(f.key);
        detail::write_value(w, record.*(std::remove_cvref_t<decltype(f)>::member));
    });
    w.end_object();
}

// The decoders' view of the table (json::RecordField: key, required, readers), in table order.
template <typename Fields>
constexpr auto json_fields(const Fields& fields) {
    return std::apply(
        [](const auto&... f) {
            return std::array{json::field<std::remove_cvref_t<decltype(f)>::member>(f.key)...};
        },
        fields);
}

}  // namespace tessarka::records

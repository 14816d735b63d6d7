#pragma once

// Reads records out of strictly parsed JSON by one set of rules, for settings
// files, for record arguments of commands and for replies of web services:
// - an object: keys match field names byte for byte; a key that names no
//   field is skipped with its value, every time it occurs; a field's key given
//   twice is an error naming the field; a field that is not optional must be
//   present (the first missing one in declaration order is named);
// - an array: read positionally, exactly one element per field;
// - anything else: an error saying the record was expected.
// Optional fields read null as absent. Messages follow one style:
// "missing field `theme`", "duplicate field `engine`",
// "invalid type: integer `5`, expected a string", and, for text, end with
// " at line {line} column {column}".

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "config/strict_json.h"
#include "lib/json.h"

namespace lumeno::config {

template <typename Record, typename Member>
struct Field {
  std::string_view name;
  Member Record::*member;
};

// A record's name as messages give it ("struct AppConfig") and its fields in
// declaration order. A record type makes itself readable by providing
//   constexpr auto record_shape(std::type_identity<T>)
// found by argument-dependent lookup.
template <typename Record, typename... Members>
struct RecordShape {
  std::string_view name;
  std::tuple<Field<Record, Members>...> fields;
};

template <typename Record, typename... Members>
constexpr RecordShape<Record, Members...> make_shape(std::string_view name,
                                                    Field<Record, Members>... fields) {
  return {name, {fields...}};
}

template <typename T>
concept ShapedRecord = requires { record_shape(std::type_identity<T>{}); };

// How a JSON value is described when it has the wrong type.
std::string describe_unexpected(const StrictValue& value);

StrictJsonError invalid_type(const StrictValue& value, std::string_view expected);

template <typename T>
struct FieldReader;

template <>
struct FieldReader<std::string> {
  static std::expected<std::string, StrictJsonError> read(const StrictValue& value) {
    if (value.kind != StrictValue::Kind::String) return std::unexpected(invalid_type(value, "a string"));
    return value.text;
  }
};

template <>
struct FieldReader<bool> {
  static std::expected<bool, StrictJsonError> read(const StrictValue& value) {
    if (value.kind != StrictValue::Kind::Boolean) return std::unexpected(invalid_type(value, "a boolean"));
    return value.boolean;
  }
};

template <typename T>
struct FieldReader<std::vector<T>> {
  static std::expected<std::vector<T>, StrictJsonError> read(const StrictValue& value) {
    if (value.kind != StrictValue::Kind::Array) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<T> items;
    items.reserve(value.elements.size());
    for (const auto& element : value.elements) {
      auto item = FieldReader<T>::read(element);
      if (!item) return std::unexpected(std::move(item.error()));
      items.push_back(std::move(*item));
    }
    return items;
  }
};

template <typename T>
struct FieldReader<std::optional<T>> {
  static std::expected<std::optional<T>, StrictJsonError> read(const StrictValue& value) {
    if (value.kind == StrictValue::Kind::Null) return std::optional<T>();
    auto inner = FieldReader<T>::read(value);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return std::optional<T>(std::move(*inner));
  }
};

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <ShapedRecord Record>
struct FieldReader<Record> {
  static std::expected<Record, StrictJsonError> read(const StrictValue& value) {
    constexpr auto shape = record_shape(std::type_identity<Record>{});
    constexpr std::size_t count = std::tuple_size_v<decltype(shape.fields)>;
    if (value.kind == StrictValue::Kind::Object) return from_object(value, shape, std::make_index_sequence<count>{});
    if (value.kind == StrictValue::Kind::Array) return from_array(value, shape, std::make_index_sequence<count>{});
    return std::unexpected(invalid_type(value, shape.name));
  }

 private:
  template <typename Shape, std::size_t... I>
  static std::expected<Record, StrictJsonError> from_object(const StrictValue& value, const Shape& shape,
                                                            std::index_sequence<I...>) {
    Record record{};
    std::array<bool, sizeof...(I)> seen{};
    std::optional<StrictJsonError> failure;
    for (const auto& member : value.members) {
      // Each field compares its name; at most one matches.
      (take_member<I>(shape, member, record, seen, failure), ...);
      if (failure) return std::unexpected(std::move(*failure));
    }
    (check_present<I>(shape, value, seen, failure), ...);
    if (failure) return std::unexpected(std::move(*failure));
    return record;
  }

  template <std::size_t I, typename Shape, typename Seen>
  static void take_member(const Shape& shape, const StrictValue::Member& member, Record& record,
                          Seen& seen, std::optional<StrictJsonError>& failure) {
    const auto& field = std::get<I>(shape.fields);
    if (failure || member.key != field.name) return;
    if (seen[I]) {
      failure = StrictJsonError{"duplicate field `" + std::string(field.name) + "`", member.key_end};
      return;
    }
    seen[I] = true;
    using Member = std::remove_cvref_t<decltype(record.*(field.member))>;
    auto read = FieldReader<Member>::read(member.value);
    if (!read) {
      failure = std::move(read.error());
      return;
    }
    record.*(field.member) = std::move(*read);
  }

  template <std::size_t I, typename Shape, typename Seen>
  static void check_present(const Shape& shape, const StrictValue& value, const Seen& seen,
                            std::optional<StrictJsonError>& failure) {
    const auto& field = std::get<I>(shape.fields);
    using Member = std::remove_cvref_t<decltype(std::declval<Record&>().*(field.member))>;
    if (failure || seen[I] || kIsOptional<Member>) return;
    failure = StrictJsonError{"missing field `" + std::string(field.name) + "`", value.end};
  }

  template <typename Shape, std::size_t... I>
  static std::expected<Record, StrictJsonError> from_array(const StrictValue& value, const Shape& shape,
                                                           std::index_sequence<I...>) {
    constexpr std::size_t count = sizeof...(I);
    const auto& elements = value.elements;
    if (elements.size() < count) {
      return std::unexpected(StrictJsonError{
          "invalid length " + std::to_string(elements.size()) + ", expected " + std::string(shape.name) +
              " with " + std::to_string(count) + (count == 1 ? " element" : " elements"),
          value.end - 1});
    }
    if (elements.size() > count) {
      return std::unexpected(StrictJsonError{"trailing characters", elements[count].start + 1});
    }
    Record record{};
    std::optional<StrictJsonError> failure;
    (take_element<I>(shape, elements[I], record, failure), ...);
    if (failure) return std::unexpected(std::move(*failure));
    return record;
  }

  template <std::size_t I, typename Shape>
  static void take_element(const Shape& shape, const StrictValue& element, Record& record,
                           std::optional<StrictJsonError>& failure) {
    if (failure) return;
    const auto& field = std::get<I>(shape.fields);
    using Member = std::remove_cvref_t<decltype(record.*(field.member))>;
    auto read = FieldReader<Member>::read(element);
    if (!read) {
      failure = std::move(read.error());
      return;
    }
    record.*(field.member) = std::move(*read);
  }
};

// A record from a whole text (a settings file, a reply body): exactly one
// value, white space around it allowed. The error ends with line and column.
template <ShapedRecord Record>
std::expected<Record, std::string> read_record_text(std::string_view text) {
  auto value = parse_strict_json(text);
  if (!value) return std::unexpected(describe_error(value.error(), text));
  auto record = FieldReader<Record>::read(*value);
  if (!record) return std::unexpected(describe_error(record.error(), text));
  return std::move(*record);
}

// The compact text of an already parsed value, for reading it by the same
// rules. Fails only when the value holds a string that is not UTF-8.
std::expected<StrictValue, std::string> strict_value_of(const Json& json);

// A record from a value the command bridge already parsed (a command's
// argument). Its keys cannot repeat. The error has no line and column: the
// text they would point into is not the caller's.
template <ShapedRecord Record>
std::expected<Record, std::string> read_record_value(const Json& json) {
  auto value = strict_value_of(json);
  if (!value) return std::unexpected(std::move(value.error()));
  auto record = FieldReader<Record>::read(*value);
  if (!record) return std::unexpected(std::move(record.error().message));
  return std::move(*record);
}

}  // namespace lumeno::config

#pragma once

#include <string>
#include <tuple>
#include <type_traits>

#include "config/record_reader.h"
#include "lib/json.h"

namespace lumeno::config {

// A shaped record as a JSON object: every field of its shape under its name,
// in declaration order. Written from the shape the reader reads by, so a field
// cannot be read and then lost when the record is written.
template <ShapedRecord Record>
void write_record_fields(RecordJson& json, const Record& record) {
  constexpr auto shape = record_shape(std::type_identity<Record>{});
  json = RecordJson::object();
  std::apply(
      [&](const auto&... field) { ((json[std::string(field.name)] = record.*(field.member)), ...); },
      shape.fields);
}

}  // namespace lumeno::config

/*
 * Defines the records read from the service's replies and, for each, a record_shape overload that
 * ties JSON names to members. The overloads take a std::type_identity tag, so a shape is picked by
 * type without an object, and they sit in the records' namespace, where argument-dependent lookup
 * can find them.
 */
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "config/record_reader.h"
#include "lib/json.h"

namespace lumeno::auth {

// The signed-in user as the product's service describes it.
struct SessionUser {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> image;

  bool operator==(const SessionUser&) const = default;
};

// The reply of the session endpoint.
struct SessionResponse {
  // Empty when the reply gives no user, which verify_session turns into an error.
  std::optional<SessionUser> user;
};

// The reply of the poll endpoint.
struct PollResponse {
  std::optional<std::string> token;
};

// A new member must be listed here too, or the shape does not know it.
constexpr auto record_shape(std::type_identity<SessionUser>) {
  return config::make_shape<SessionUser>("struct SessionUser",
                                         config::Field{"name", &SessionUser::name},
                                         config::Field{"email", &SessionUser::email},
                                         config::Field{"image", &SessionUser::image});
}

constexpr auto record_shape(std::type_identity<SessionResponse>) {
  return config::make_shape<SessionResponse>("struct SessionResponse",
                                             config::Field{"user", &SessionResponse::user});
}

constexpr auto record_shape(std::type_identity<PollResponse>) {
  return config::make_shape<PollResponse>("struct PollResponse",
                                          config::Field{"token", &PollResponse::token});
}

void to_json(RecordJson& json, const SessionUser& user);

}  // namespace lumeno::auth

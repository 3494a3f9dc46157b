// Reading the JSON files a person writes (input JSON, study files) strictly:
// every refusal is a plain sentence naming the line or the key, never the
// parser's own wording, and nothing a reader would not use passes in silence.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

// Parses one JSON value. Refuses bytes that are not UTF-8 text (naming their
// line), text that is not JSON (naming line and column) and a key given twice
// in one object (naming the key and the object holding it). False with the
// message, which the caller prefixes with the file's name.
bool parse_json_strict(std::string_view text, nlohmann::json& out, std::string& error);

// The first byte of `text` that does not belong to UTF-8 text; npos when all do.
std::size_t first_non_utf8(std::string_view text);

// The name in `known` nearest to `name` by letters to change, add or drop
// (case ignored), when it is close enough to be a slip; empty otherwise.
std::string nearest_name(const std::string& name, const std::vector<std::string>& known);

// The refusal of the first key of `object` that is not in `known`, with the
// nearest known name as a hint ("unknown item \"TLL\" (did you mean \"TL\"?)");
// empty when every key is known. `where` starts the message.
std::string unknown_key(const nlohmann::json& object, const std::vector<std::string>& known, const std::string& where);

}  // namespace torva

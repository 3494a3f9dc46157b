/*
 * Reads hand-written JSON strictly and turns each failure into one plain sentence.
 * parse_json_strict first checks the bytes with first_non_utf8. It then parses through an nlohmann
 * callback that keeps a stack of Frame records, one per open object or list, so a repeated key can
 * be named with its path. Parser exceptions become a line and column through place_of. unknown_key
 * works on an already parsed object and asks nearest_name for a close, case-insensitive spelling
 * of the first key it does not know.
 */
#include "input/json_read.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace torva {

namespace {

using nlohmann::json;

struct Place {
    std::size_t line = 1, column = 1;
};

// Line and column (from 1) of byte `at` of the text.
Place place_of(std::string_view text, std::size_t at) {
    // Counts newlines before `at`. An `at` past the end stops at the text's end. Columns count
    // bytes, not characters, so a two-byte UTF-8 letter advances the column by two.
    Place p;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// The objects and lists open while parsing, to name where a key repeats:
// "parameters[1]" is the second element of the list under "parameters".
struct Frame {
    // `list` tells a list from an object. `path` is this container's own name. `key` is the last
    // key read in an object and names its next child. `keys` holds every key seen so far, to catch
    // repeats. `count` is the index the next list element gets.
    bool list = false;
    std::string path, key;
    std::set<std::string> keys;
    std::size_t count = 0;
};

// Names a container about to open inside the innermost open one: the root gets "", an object under
// key "b" of object "a" gets "a.b". An element of a list takes the list's count and advances it
// here. Scalar elements advance it at the value event instead.
std::string child_path(std::vector<Frame>& open) {
    if (open.empty()) return {};
    Frame& f = open.back();
    if (f.list) return f.path + "[" + std::to_string(f.count++) + "]";
    return f.path.empty() ? f.key : f.path + "." + f.key;
}

}  // namespace

// The lead byte fixes the sequence length and the range allowed for the second byte. Later bytes
// must lie in 0x80–0xBF. For example, E2 82 AC passes as one three-byte character. The result is
// the index of the lead byte of the first bad sequence.
std::size_t first_non_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
        } else {
            return i;
        }
        // The length test comes first, so a sequence cut off by the end of the text fails at its
        // lead byte without reading past the end.
        if (i + len > n || s[i + 1] < lo || s[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
        i += len;
    }
    return std::string_view::npos;
}

bool parse_json_strict(std::string_view text, json& out, std::string& error) {
    if (const std::size_t bad = first_non_utf8(text); bad != std::string_view::npos) {
        error = "line " + std::to_string(place_of(text, bad).line) +
                ": holds bytes that are not UTF-8 text (a name or title written in another encoding?); "
                "save the file as UTF-8";
        return false;
    }
    std::vector<Frame> open;
    std::string repeated;  // the first key given twice, with its object
    // Returns true for every event, so nothing is dropped from the parsed value. It only records.
    // Because a syntax error throws before the repeat check below, a syntax error is reported in
    // preference to a repeated key.
    auto watch = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start: {
                Frame f;
                f.list = event == json::parse_event_t::array_start;
                f.path = child_path(open);
                open.push_back(std::move(f));
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!open.empty()) open.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open.empty() && parsed.is_string()) {
                    Frame& f = open.back();
                    f.key = parsed.get<std::string>();
                    // A failed insert means a repeat, and only the first one is kept. For example,
                    // {"a":{"x":1,"x":2}} gives `a: "x" is given twice; give each item once`.
                    if (!f.keys.insert(f.key).second && repeated.empty())
                        repeated = (f.path.empty() ? "" : f.path + ": ") + "\"" + f.key +
                                   "\" is given twice; give each item once";
                }
                break;
            case json::parse_event_t::value:
                if (!open.empty() && open.back().list) ++open.back().count;
                break;
        }
        return true;
    };
    try {
        out = json::parse(text.begin(), text.end(), watch);
    } catch (const json::parse_error& e) {
        if (e.byte > text.size()) {
            error = "the JSON text ends before it is complete (a missing closing bracket or quote?)";
        } else {
            // The parser's byte position counts from 1, so one is taken off to reach the byte that
            // failed.
            const Place p = place_of(text, e.byte > 0 ? e.byte - 1 : 0);
            error = "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) +
                    ": this is not valid JSON (a missing comma, quote or bracket, or a word that is not a value?)";
        }
        return false;
    } catch (const json::out_of_range&) {
        error = "a number is too large to be read";
        return false;
    } catch (const json::exception&) {
        error = "this is not valid JSON";
        return false;
    }
    if (!repeated.empty()) {
        error = repeated;
        return false;
    }
    return true;
}

std::string nearest_name(const std::string& name, const std::vector<std::string>& known) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string a = lower(name);
    std::string best;
    std::size_t best_d = std::string::npos;
    for (const std::string& k : known) {
        const std::string b = lower(k);
        // Letters to change, add or drop (two rows of the edit table).
        std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            cur[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j)
                cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            std::swap(prev, cur);
        }
        // The strict comparison keeps the first of several equally near names.
        if (prev[b.size()] < best_d) {
            best_d = prev[b.size()];
            best = k;
        }
    }
    // A slip changes about one letter in three; beyond that the hint misleads.
    const std::size_t allowed = std::max<std::size_t>(1, std::max(a.size(), best.size()) / 3);
    return best_d <= allowed ? best : std::string();
}

std::string unknown_key(const json& object, const std::vector<std::string>& known, const std::string& where) {
    if (!object.is_object()) return {};
    // nlohmann::json keeps object keys sorted, so the reported key is the alphabetically first
    // unknown one, not the first in the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The match is exact and case-sensitive. Case is ignored only when choosing the hint.
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        const std::string hint = nearest_name(it.key(), known);
        return where + "unknown item \"" + it.key() + "\"" +
               (hint.empty() ? std::string("; it is not read") : " (did you mean \"" + hint + "\"?)");
    }
    return {};
}

}  // namespace torva

#include "model/freeformat.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "model/state.h"

namespace torva {

// Returns the message only when the path names a folder. An empty path, a file, a missing path or
// a query that fails (reported through ec, not thrown) all give an empty string.
std::string FOLDER_PROBLEM(const std::string& path, const std::string& what) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec)) return "";
    return what + " '" + path + "' is a folder, not a file; name the file itself";
}

void REFUSE_DIRECTORY(const std::string& path, const std::string& what) {
    std::string problem = FOLDER_PROBLEM(path, what);
    if (!problem.empty()) throw RunStop{std::move(problem)};
}

FreeReader::FreeReader(std::istream& in, std::string file_label) : in_(in), label_(std::move(file_label)) {}

// Reads byte by byte from the stream buffer, so a huge line is never held whole. count grows by
// every byte taken, newline included, across calls, which keeps the file total. A last line
// without a newline still comes back as LINE; END comes only when no byte was read.
LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t& count) {
    line.clear();
    std::streambuf* sb = in.rdbuf();
    if (!in.good() || !sb) return LineRead::END;
    bool any = false;
    for (;;) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return LineRead::END;
            break;
        }
        any = true;
        ++count;
        if (c == '\n') break;
        // A line of exactly MAX_LINE_CHARS characters passes; the next byte returns TOO_LONG, with
        // the rest of the line left unread. The CR of a CR LF line counts here before it is
        // dropped.
        if (line.size() >= MAX_LINE_CHARS) return LineRead::TOO_LONG;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF files
    return LineRead::LINE;
}

bool FreeReader::next_line(std::string& line) {
    LineRead r = LineRead::END;
    // A stream set to throw on errors surfaces them here; they become a RunStop naming the line
    // about to be read.
    try {
        r = read_bounded_line(in_, line, chars_);
    } catch (const std::exception& e) {
        // A read error of the system (a device, a folder opened as a file).
        throw RunStop{label_ + ", line " + std::to_string(line_no_ + 1) + ": the file cannot be read (" + e.what() +
                      ")"};
    }
    // Line numbers advance only for lines actually read, so the limits below name the line at
    // fault.
    if (r == LineRead::END) return false;
    ++line_no_;
    if (r == LineRead::TOO_LONG)
        throw STOP_AT(label_, "line " + std::to_string(line_no_), "",
                      "the line is longer than " + std::to_string(MAX_LINE_CHARS) + " characters");
    // The file total is checked after the line that crosses the limit has been read, so that line
    // is the one named.
    if (chars_ > MAX_FILE_CHARS)
        throw STOP_AT(label_, "line " + std::to_string(line_no_), "",
                      "the file is longer than " + std::to_string(MAX_FILE_CHARS) + " characters and is not read further");
    if (line_no_ == 1 && line.rfind(UTF8_BOM, 0) == 0) line.erase(0, UTF8_BOM.size());  // written by some editors
    return true;
}

void FreeReader::check_text(const std::string& line, const std::string& record) const {
    if (line_no_ == 1 && (line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0))
        fail(record, "", "the file is written in UTF-16; save it as plain text (ASCII or UTF-8) and run again");
    if (line.find('\0') != std::string::npos)
        fail(record, "",
             "line " + std::to_string(line_no_) +
                 " holds NUL characters (a file written in UTF-16, or not a text file); save it as plain text "
                 "(ASCII or UTF-8) and run again");
}

// Peeks without consuming, so it does not advance line_no_ or the character count.
bool FreeReader::at_end() { return in_.peek() == std::char_traits<char>::eof(); }

void FreeReader::fail(const std::string& record, const std::string& item, const std::string& why) const {
    throw STOP_AT(label_, record, item, why);
}

// Returns exactly width characters: with width 80, "TITLE" comes back with 75 trailing spaces, and
// a longer line is cut at 80.
std::string FreeReader::text_line(const std::string& record, std::size_t width) {
    std::string line;
    if (!next_line(line)) fail(record, "", "the file ends before this record");
    check_text(line, record);
    if (line.size() >= width) return line.substr(0, width);
    return line + std::string(width - line.size(), ' ');
}

// Accepts only an optional sign followed by digits, so "+", "", "12a" and "1.0" are refused.
// strtoll reports ERANGE beyond long long, and the explicit bounds refuse anything outside
// int32_t, such as 3000000000.
bool parse_free_int(const std::string& tok, int32_t& out) {
    std::size_t p = 0;
    if (p < tok.size() && (tok[p] == '+' || tok[p] == '-')) ++p;
    if (p >= tok.size()) return false;
    for (std::size_t q = p; q < tok.size(); ++q)
        if (!std::isdigit(static_cast<unsigned char>(tok[q]))) return false;
    errno = 0;
    long long v = std::strtoll(tok.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parse_free_real(const std::string& tok, double& out) {
    // [sign] digits [. digits] [exponent], with E, D or a bare sign as the
    // exponent letter (1.5E+03, 1.5e3, 1.5D+03, 1.5+3).
    std::string t;
    std::size_t p = 0;
    const std::size_t n = tok.size();
    if (p < n && (tok[p] == '+' || tok[p] == '-')) t += tok[p++];
    bool digits = false;
    while (p < n && std::isdigit(static_cast<unsigned char>(tok[p]))) t += tok[p++], digits = true;
    if (p < n && tok[p] == '.') {
        t += tok[p++];
        while (p < n && std::isdigit(static_cast<unsigned char>(tok[p]))) t += tok[p++], digits = true;
    }
    // There must be at least one digit on either side of the point: ".5" and "5." are accepted,
    // while "." and "+" are not.
    if (!digits) return false;
    if (p < n) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[p])));
        if (c == 'E' || c == 'D' || c == 'Q') {
            ++p;
        } else if (c != '+' && c != '-') {
            return false;
        }
        t += 'E';
        if (p < n && (tok[p] == '+' || tok[p] == '-')) t += tok[p++];
        bool ed = false;
        while (p < n && std::isdigit(static_cast<unsigned char>(tok[p]))) t += tok[p++], ed = true;
        // The exponent needs digits and must end the token, so "1.5E" and "1.5E3x" are refused.
        if (!ed || p != n) return false;
    }
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // A value that overflows, such as 1E999, comes back infinite and is refused.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {

std::string items(std::size_t n) { return std::to_string(n) + (n == 1 ? " item" : " items"); }

// Whether a leftover text starts with a value (rather than a comment).
bool starts_with_value(const std::string& line, std::size_t p, std::size_t& count) {
    // Counts the leading tokens that read as values, splitting at blanks and commas and stopping
    // at '/'. A repeat prefix such as "3*" is dropped before the test, and "3*" alone counts. For
    // "1.0 2.0 title" the count is 2 and the result true; for "Load 5" the result is false.
    count = 0;
    bool first_is_value = false;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',')) ++p;
        if (p >= line.size() || line[p] == '/') break;
        std::size_t q = p;
        while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != ',' && line[q] != '/') ++q;
        std::string tok = line.substr(p, q - p);
        const auto star = tok.find('*');
        if (star != std::string::npos) tok = tok.substr(star + 1);
        double v = 0;
        const bool value = tok.empty() || parse_free_real(tok, v);
        if (count == 0) first_is_value = value;
        if (!value) break;  // the comment starts here
        ++count;
        p = q;
    }
    return first_is_value && count > 0;
}

}  // namespace

// Consumes the rest of the stream, counting the lines that begin with a value. first_line receives
// the number of the first such line, or 0 if there is none.
int FreeReader::value_lines_left(int& first_line) {
    int n = 0;
    first_line = 0;
    std::string line;
    while (next_line(line)) {
        std::size_t count = 0;
        if (!starts_with_value(line, 0, count)) continue;
        if (n++ == 0) first_line = line_no_;
    }
    return n;
}

// Fills the fields in order from as many lines as it takes. A comma at the start of the record or
// right after another comma skips a field and leaves it unchanged, so "1,,3" for three fields sets
// the first and third. "r*v" gives r fields the value v, and "r*" skips r fields.
void FreeReader::record(const std::string& record, const std::vector<FreeField>& fields) {
    std::size_t k = 0;  // next field
    bool at_start = true;
    // after_comma carries over line ends, so a line ending in a comma followed by a line starting
    // with a comma skips one field.
    bool after_comma = false;
    std::string line;
    // Where the record stands against the lines: items read on the current line.
    std::size_t on_line = 0;
    bool noted = false;  // one note of a record going on over lines
    auto note = [&](const std::string& what) {
        if (notes_) notes_->push_back({record, label_ + ", line " + std::to_string(line_no_) + ": " + what});
    };

    auto assign = [&](const std::string& tok) {
        const FreeField& f = fields[k];
        if (f.ip) {
            if (!parse_free_int(tok, *f.ip)) fail(record, f.name, "cannot read '" + tok + "' as an integer");
        } else {
            double v = 0;
            if (!parse_free_real(tok, v)) fail(record, f.name, "cannot read '" + tok + "' as a finite number");
            *f.dp = v;
        }
        ++k;
    };

    while (k < fields.size()) {
        // on_line counts the items of the line just read; if it held some items but did not finish
        // the record, one note is made for the whole record.
        if (on_line > 0 && !noted) {
            note("the line holds " + std::to_string(on_line) + " of the " + items(fields.size()) + " of " + record +
                 ", which goes on on the next line (a value missing, or a line repeated or out of place?)");
            noted = true;
        }
        if (!next_line(line)) fail(record, fields[k].name, "the file ends before this item");
        check_text(line, record);
        std::size_t p = 0;
        const std::size_t n = line.size();
        const std::size_t k_start = k;
        while (k < fields.size()) {
            while (p < n && (line[p] == ' ' || line[p] == '\t')) ++p;
            if (p >= n) break;  // the record goes on on the next line
            char c = line[p];
            // '/' returns at once, so no further line is read and the note of extra items is not
            // made.
            if (c == '/') return;  // the rest of the record stays unchanged
            if (c == ',') {
                ++p;
                if (at_start || after_comma) ++k;  // an empty item: unchanged
                at_start = false;
                after_comma = true;
                continue;
            }
            std::size_t q = p;
            while (q < n && line[q] != ' ' && line[q] != '\t' && line[q] != ',' && line[q] != '/') ++q;
            std::string tok = line.substr(p, q - p);
            p = q;
            at_start = false;
            auto star = tok.find('*');
            if (star != std::string::npos) {
                int32_t r = 0;
                if (!parse_free_int(tok.substr(0, star), r) || r < 1)
                    fail(record, fields[k].name, "cannot read the repeat count of '" + tok + "'");
                std::string v = tok.substr(star + 1);
                // The repeat stops at the last field, so a count larger than the fields left is
                // not refused.
                for (int32_t j = 0; j < r && k < fields.size(); ++j) {
                    if (v.empty()) {
                        ++k;
                    } else {
                        assign(v);
                    }
                }
            } else {
                assign(tok);
            }
            while (p < n && (line[p] == ' ' || line[p] == '\t')) ++p;
            after_comma = false;
            if (p < n && line[p] == ',') {
                ++p;
                after_comma = true;
            }
        }
        on_line = k - k_start;
        std::size_t left = 0;
        // A record completed with values still left on its line gets a note. For one real field,
        // "1,5" reads 1 and leaves "5", the sign of a decimal comma.
        if (k == fields.size() && notes_ && starts_with_value(line, p, left))
            note("the line holds " + std::to_string(left) + (left == 1 ? " more item" : " more items") + " than " +
                 record + " takes; " +
                 (left == 1 ? "it is" : "they are") +
                 " not read (a decimal comma, or values of another record?)");
    }
}

}  // namespace torva

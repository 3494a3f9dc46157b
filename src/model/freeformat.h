// Reader of the input files: text lines and free-format (list) records.
//
// A free-format record starts on a new line; values are separated by blanks,
// a comma, or a comma with blanks; the record continues over the following
// lines until all its items are read and what is left on its last line is
// ignored. r*v repeats v r times, r* and an empty item between two commas
// leave the item unchanged, and a slash ends the record leaving the items not
// yet read unchanged.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "model/state.h"

namespace torva {

// Longest line and largest file the readers accept: a longer line or an
// endless file (a device such as /dev/zero) stops the run instead of growing
// memory or reading for ever.
constexpr std::size_t MAX_LINE_CHARS = 65536;
constexpr std::size_t MAX_FILE_CHARS = 64u << 20;

// A UTF-8 byte-order mark: skipped at the start of every file read.
inline const std::string UTF8_BOM = "\xEF\xBB\xBF";

// When `path` names a folder: "<what> '<path>' is a folder, ..."; else empty.
std::string FOLDER_PROBLEM(const std::string& path, const std::string& what);
// Throws RunStop with that message when `path` names a folder.
void REFUSE_DIRECTORY(const std::string& path, const std::string& what);

enum class LineRead { END, LINE, TOO_LONG };

// Reads one line without its end (and without a CR before it) into `line`,
// never holding more than MAX_LINE_CHARS characters. TOO_LONG leaves the
// stream inside the line. `count` adds the characters consumed.
LineRead read_bounded_line(std::istream& in, std::string& line, std::size_t& count);

struct FreeField {
    std::string name;
    int32_t* ip = nullptr;
    double* dp = nullptr;
};
inline FreeField FI(std::string name, int32_t& v) { return FreeField{std::move(name), &v, nullptr}; }
inline FreeField FR(std::string name, double& v) { return FreeField{std::move(name), nullptr, &v}; }

class FreeReader {
public:
    // `file_label` names the file in messages, e.g. "input data file job.in".
    FreeReader(std::istream& in, std::string file_label);

    // The next line as a text of `width` characters: cut, or padded with blanks.
    // Throws RunStop when the file has ended.
    std::string text_line(const std::string& record, std::size_t width = 72);

    // Reads one free-format record into the fields, in order. Throws RunStop
    // naming the file, the record and the item when the file ends early or an
    // item cannot be read as its type or is not a finite number.
    void record(const std::string& record, const std::vector<FreeField>& fields);

    // Whether another line exists (without consuming it).
    bool at_end();

    // From now on, notes a record that is out of line with the lines of the
    // file: a line holding fewer items than the record it starts (the record
    // goes on on the next line), or values left over on the line a record
    // ends on. A slash, a comment after the last value and empty lines are
    // not noted. The reading itself is unchanged.
    void note_misalignment(std::vector<ReadNote>* notes) { notes_ = notes; }

    // Reads the rest of the file and returns the number of lines whose first
    // item is a value, and the number of the first such line.
    int value_lines_left(int& first_line);

private:
    bool next_line(std::string& line);
    // Stops on a line that is not plain text: UTF-16, NUL characters.
    void check_text(const std::string& line, const std::string& record) const;
    [[noreturn]] void fail(const std::string& record, const std::string& item, const std::string& why) const;

    std::istream& in_;
    std::string label_;
    int line_no_ = 0;
    std::size_t chars_ = 0;
    std::vector<ReadNote>* notes_ = nullptr;
};

// Parses one item of a free-format record. Return false when the text is not
// a value of the type.
bool parse_free_int(const std::string& tok, int32_t& out);
bool parse_free_real(const std::string& tok, double& out);

}  // namespace torva

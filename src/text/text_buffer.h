// A stream whose text stays in one string: the report and plot data of a run
// are written into it line by line and then handed on whole, to the output
// file or to the results, without a copy of the text (a string stream gives
// out only a copy).
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace torva {

class TextBuffer : public std::ostream {
public:
    TextBuffer() : std::ostream(&buf_) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // The text written so far.
    const std::string& text() const { return buf_.text; }
    // The text written so far, taken out; the buffer is empty after.
    std::string take() { return std::exchange(buf_.text, std::string()); }

private:
    // Every write goes straight to the end of the string: the layout writer
    // hands over whole lines, and a string grows by doubling.
    struct Appender : std::streambuf {
        std::string text;
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            text.append(s, static_cast<std::size_t>(n));
            return n;
        }
        int_type overflow(int_type c) override {
            if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
            return traits_type::not_eof(c);
        }
    };
    Appender buf_;
};

}  // namespace torva

// Every file a torva program writes goes through this header: one guard that
// refuses an output that would overwrite something of its run, and one writer
// that puts an output in place whole or not at all.
//
//   torva::RunFiles run;
//   run.add_input("the input data file", "job.in");
//   if (std::string refusal = run.claim_output("JSON file", "job.json"); !refusal.empty()) ... stop
//   torva::OutputFile out("JSON file", "job.json");
//   if (!out.write(text, error) || !out.commit(error)) ... stop
//
// Guarantees:
// - An output is refused when it names an input of the run, the control file
//   names.dat (of the current directory, or any file of that name), or another
//   output of the same run: links, hard links, "." and ".." are followed, so
//   two spellings of one file are one file. A character device (/dev/null) is
//   exempt: writing to it loses nothing.
// - A regular file (or a name that does not exist yet) is written under a
//   temporary name in the same folder and renamed over the final name only by
//   commit(): a reader never sees it half-written, two runs writing one file
//   leave one of them whole, and a failed or abandoned output leaves the
//   final name untouched and no temporary behind. On Windows the rename
//   replaces an existing file atomically (MoveFileEx, MOVEFILE_REPLACE_EXISTING).
//   A link is followed: the file it points to is replaced, the link stays.
//   An existing file keeps its permission bits.
// - A named pipe or a character device is written directly: it is never
//   replaced. A descriptor of the process named as a file (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N) is written through that descriptor and judged
//   as what it leads to (a regular file there is the user's redirection, and
//   is still never an input). Any other name under /dev or /proc, a block
//   device anywhere, a directory, a socket, and a file without write
//   permission bits (also for root) are refused.
// - Messages name the file the user gave, never the temporary one.
// - A program being stopped removes the temporaries with remove_temporaries().
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

// The files of one run: its inputs and the outputs claimed so far.
class RunFiles {
public:
    // An input of the run, e.g. ("the input data file", "job.in"); an empty
    // path is ignored.
    void add_input(std::string what, std::string path);

    // The one guard of every output: returns an empty text and records the
    // output when `path` may be written as the run's `what` (e.g. "JSON
    // file"), else the message that refuses it (nothing is recorded then).
    std::string claim_output(std::string what, std::string path);

    // Claims numbered files as one output `what` (e.g. "kept case files"):
    // FOLDER/STEM0.EXT to FOLDER/STEM<count - 1>.EXT for each extension (".out").
    // Refused when the folder is not a directory, or when one of those names
    // can be an input or another output of the run (files already in the
    // folder are examined, links followed); a later output that is one of
    // them is refused too. Nothing is created here.
    std::string claim_numbered(std::string what, std::string folder, std::string stem,
                               std::vector<std::string> extensions, std::int64_t count);

private:
    struct Named {
        std::string what, path;
    };
    struct Numbered {
        std::string what, folder, stem;
        std::vector<std::string> extensions;
        std::int64_t count;
        bool holds(const std::string& folder_identity, const std::string& name) const;
    };
    std::vector<Named> inputs_, outputs_;
    std::vector<Numbered> numbered_;
};

// One output file, written whole by write() and put in place by commit().
class OutputFile {
public:
    // `what` names the output in messages ("report file"). `text_mode`:
    // line ends as the platform writes text (CR LF on Windows).
    OutputFile(std::string what, std::string path, bool text_mode = false);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the output: creates a new temporary file beside the final one,
    // or opens a named pipe or character device itself. False with `error`
    // set when it cannot (nothing is left behind then). write() opens it
    // when this was not called; calling it first finds an unwritable output
    // before any work is done.
    bool open(std::string& error);

    // Writes all of `text` and closes the file. False with `error` set when
    // it cannot be written in full (no temporary is left then).
    bool write(std::string_view text, std::string& error);

    // Puts the written file in place under its final name (nothing to do for
    // a pipe or device). False with `error` set when it cannot; the temporary
    // is removed then and the final name is untouched.
    bool commit(std::string& error);

    // Removes the temporary file, leaving the final name untouched.
    void discard();

    const std::string& path() const { return path_; }

private:
    std::string what_, path_;
    bool text_mode_;
    std::ofstream out_;
    int descriptor_ = -1;  // an open descriptor of the process written through (/dev/stdout)
    std::string temp_;    // the temporary file, while it exists
    std::string target_;  // the file the temporary replaces (links followed)
};

// Writes several outputs together: each into its temporary file, and only when
// all are written are they put in place; when one cannot be written, none is
// put in place and no temporary is left.
struct OutputText {
    std::string what, path;
    std::string_view text;
    bool text_mode = false;
};
bool write_outputs(const std::vector<OutputText>& outputs, std::string& error);

// Removes every temporary file of this process that is not yet in place, and
// makes no new one after: for a program being stopped by a signal, so that
// its outputs keep what they held and nothing of the stopped run is left
// (called from an ordinary thread, never from a signal handler).
void remove_temporaries();

}  // namespace torva

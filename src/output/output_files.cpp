// The guard and the writer of every output file (see torva/output_files.h).
#include "torva/output_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

namespace torva {

namespace fs = std::filesystem;

namespace {

constexpr const char* CONTROL_FILE = "names.dat";

enum class Kind {
    ABSENT,     // nothing under the name yet: created through a temporary
    REGULAR,    // replaced through a temporary
    DIRECT,     // a named pipe, a character device, a name under /dev or /proc: written in place
    DIRECTORY,  // refused
    OTHER,      // refused: a socket, a block device, a name that cannot be examined
};

struct Location {
    Kind kind = Kind::OTHER;
    bool device = false;  // a character device: nothing on it can be lost
    fs::path target;      // the file itself, links followed
    std::string why;      // for OTHER: what was found
};

#ifdef _WIN32
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
#endif

// Names that stand for an open channel or a device rather than a file: they are
// written where they are and never replaced (on Windows the reserved device
// names such as NUL and CON, elsewhere every name under /dev and /proc, where
// /dev/stdout leads to whatever the shell connected).
bool system_name(const fs::path& p) {
#ifdef _WIN32
    const std::string whole = p.string();
    if (whole.rfind("\\\\.\\", 0) == 0 || whole.rfind("//./", 0) == 0) return true;  // \\.\pipe\x, \\.\COM1
    const std::string stem = lower(p.stem().string());
    static constexpr const char* reserved[] = {"nul", "con", "prn", "aux", "conin$", "conout$"};
    for (const char* r : reserved)
        if (stem == r) return true;
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
#else
    std::error_code ec;
    const std::string a = fs::absolute(p, ec).lexically_normal().string();
    return !ec && (a.rfind("/dev/", 0) == 0 || a.rfind("/proc/", 0) == 0);
#endif
}

#ifdef _WIN32
// Whether an existing name opens as a device or a pipe rather than a file
// (Windows tells by the handle, not by the name).
bool opens_as_device(const fs::path& p, bool& character) {
    HANDLE h = CreateFileA(p.string().c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    character = type == FILE_TYPE_CHAR;
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}
#endif

// What lies under `path`, following links to the file they name.
Location locate(const std::string& path) {
    Location loc;
    fs::path p(path);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        loc.target = p;
        if (system_name(p)) {
            // Only a character device is exempt from the guard: /proc/self/cwd/job.in
            // is still the input, and /dev/stdout may lead to a file.
            std::error_code ed;
            const fs::file_type type = fs::status(p, ed).type();
            loc.kind = type == fs::file_type::directory ? Kind::DIRECTORY : Kind::DIRECT;
            loc.device = type == fs::file_type::character;
            return loc;
        }
#ifdef _WIN32
        // (the C runtime finds no file under some device names at all)
        if (st.type() != fs::file_type::directory && st.type() != fs::file_type::symlink &&
            opens_as_device(p, loc.device)) {
            loc.kind = Kind::DIRECT;
            return loc;
        }
#endif
        switch (st.type()) {
            case fs::file_type::not_found: loc.kind = Kind::ABSENT; return loc;
            case fs::file_type::regular: loc.kind = Kind::REGULAR; return loc;
            case fs::file_type::directory: loc.kind = Kind::DIRECTORY; return loc;
            case fs::file_type::fifo: loc.kind = Kind::DIRECT; return loc;
            case fs::file_type::character:
                loc.kind = Kind::DIRECT;
                loc.device = true;
                return loc;
            case fs::file_type::symlink: {
                const fs::path to = fs::read_symlink(p, ec);
                if (ec) {
                    loc.why = "its link cannot be read: " + ec.message();
                    return loc;
                }
                p = to.is_absolute() ? to : p.parent_path() / to;
                continue;
            }
            case fs::file_type::block: loc.why = "it is a block device"; return loc;
            case fs::file_type::socket: loc.why = "it is a socket"; return loc;
            default:
                loc.why = ec ? ec.message() : std::string("its kind is unknown");
                return loc;
        }
    }
    loc.why = "its links lead round in a circle";
    return loc;
}

// The name two spellings of one file share: the file the links lead to, with
// "." and ".." and the links of its folders resolved.
std::string identity(const fs::path& target) {
    std::error_code ec;
    fs::path a = fs::absolute(target, ec);
    if (ec) a = target;
    fs::path c = fs::weakly_canonical(a, ec);
    if (ec) c = a.lexically_normal();
#ifdef _WIN32
    return lower(c.string());  // names differing in case are one file
#else
    return c.string();
#endif
}

bool same_file(const std::string& a, const fs::path& a_target, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;  // links and hard links to one existing file
    return identity(a_target) == identity(locate(b).target);
}

bool control_file_name(const fs::path& p) {
#ifdef _WIN32
    return lower(p.filename().string()) == CONTROL_FILE;
#else
    return p.filename() == CONTROL_FILE;
#endif
}

std::string refusal_of_kind(const std::string& what, const std::string& path, const Location& loc) {
    if (loc.kind == Kind::DIRECTORY) return "the " + what + " '" + path + "' is a directory; name a file";
    return "the " + what + " '" + path + "' is not a regular file, a named pipe or a character device (" + loc.why +
           "); name another file";
}

std::string system_error_text(int err) { return std::generic_category().message(err); }

// A temporary name beside `target`: the final name, the process and a random
// part, so that runs in several processes and threads never share one.
std::string temp_candidate(const fs::path& target, const void* self) {
    unsigned long long salt =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(self) ^ std::hash<std::thread::id>{}(std::this_thread::get_id());
    try {
        std::random_device rd;
        salt ^= static_cast<unsigned long long>(rd()) << 16 ^ rd();
    } catch (...) {
        // no entropy source: the clock, the object and the thread still differ
    }
#ifdef _WIN32
    const long pid = static_cast<long>(_getpid());
#else
    const long pid = static_cast<long>(getpid());
#endif
    char part[40];
    std::snprintf(part, sizeof part, ".tmp-%ld-%08llx", pid, salt & 0xffffffffull);
    return (target.parent_path() / (target.filename().string() + part)).string();
}

// Creates `name` as a new empty file; false with errno's text when it exists
// or cannot be made.
bool create_new(const std::string& name, int& err) {
#ifdef _WIN32
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        err = errno;
        return false;
    }
    _close(fd);
#else
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        return false;
    }
    ::close(fd);
#endif
    return true;
}

// An existing file the run may not replace because its owner made it read-only.
bool writable(const fs::path& target) {
#ifdef _WIN32
    const DWORD attr = GetFileAttributesA(target.string().c_str());
    return attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_READONLY);
#else
    return ::access(target.c_str(), W_OK) == 0;
#endif
}

// Renames `from` over `to` in one step: a reader sees the old file or the new
// one, never a mix or neither.
bool replace_file(const std::string& from, const std::string& to, std::string& why) {
#ifdef _WIN32
    // While another program replaces or reads the same file, Windows refuses
    // the replace for a moment (access denied, sharing violation): two runs
    // finishing together on one report must both get their turn, so the
    // replace is tried again for up to about two seconds before it fails.
    DWORD error = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
        Sleep(10);
    }
    why = std::system_category().message(static_cast<int>(error));
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = system_error_text(errno);
    return false;
#endif
}

}  // namespace

void RunFiles::add_input(std::string what, std::string path) {
    if (!path.empty()) inputs_.push_back({std::move(what), std::move(path)});
}

std::string RunFiles::claim_output(std::string what, std::string path) {
    const Location loc = locate(path);
    if (loc.kind == Kind::DIRECTORY || loc.kind == Kind::OTHER) return refusal_of_kind(what, path, loc);
    if (!loc.device) {
        for (const auto& in : inputs_)
            if (same_file(path, loc.target, in.path))
                return "the " + what + " '" + path + "' is " + in.what +
                       "; name another file so that the input is not overwritten";
        if (same_file(path, loc.target, CONTROL_FILE))
            return "the " + what + " '" + path +
                   "' is the control file names.dat; name another file so that it is not overwritten";
        if (control_file_name(path) || control_file_name(loc.target))
            return "the " + what + " '" + path +
                   "' would replace a control file names.dat; name another file so that it is not overwritten";
        for (const auto& out : outputs_)
            if (same_file(path, loc.target, out.path))
                return "the " + out.what + " and the " + what + " are both '" + path + "'; name two different files";
    }
    outputs_.push_back({std::move(what), std::move(path)});
    return {};
}

OutputFile::OutputFile(std::string what, std::string path, bool text_mode)
    : what_(std::move(what)), path_(std::move(path)), text_mode_(text_mode) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (out_.is_open()) out_.close();
    out_.clear();
    if (temp_.empty()) return;
    std::error_code ec;
    fs::remove(temp_, ec);
    temp_.clear();
}

bool OutputFile::open(std::string& error) {
    discard();
    const std::string name = "the " + what_ + " '" + path_ + "'";
    const Location loc = locate(path_);
    if (loc.kind == Kind::DIRECTORY || loc.kind == Kind::OTHER) {
        error = refusal_of_kind(what_, path_, loc);
        return false;
    }
    if (loc.kind != Kind::DIRECT && loc.target.filename().empty()) {
        error = "cannot write " + name + ": it names no file";
        return false;
    }
    std::ios::openmode mode = std::ios::out | std::ios::trunc;
    if (!text_mode_) mode |= std::ios::binary;
    if (loc.kind == Kind::DIRECT) {
        out_.open(path_, mode);
        if (!out_) {
            error = "cannot open " + name + " for writing";
            return false;
        }
        return true;
    }
    if (loc.kind == Kind::REGULAR && !writable(loc.target)) {
        error = "cannot write " + name + ": it is read-only";
        return false;
    }
    int err = 0;
    std::string temp;
    for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
        std::string candidate = temp_candidate(loc.target, this);
        if (create_new(candidate, err)) temp = std::move(candidate);
        else if (err != EEXIST) break;
    }
    if (temp.empty()) {
        error = "cannot write " + name + ": " + system_error_text(err);
        return false;
    }
    temp_ = temp;
    target_ = loc.target.string();
#ifndef _WIN32
    // A replaced file keeps its permission bits.
    if (loc.kind == Kind::REGULAR) {
        struct stat old {};
        if (::stat(target_.c_str(), &old) == 0) ::chmod(temp_.c_str(), old.st_mode & 07777);
    }
#endif
    out_.open(temp_, mode);
    if (!out_) {
        discard();
        error = "cannot write " + name;
        return false;
    }
    return true;
}

bool OutputFile::write(std::string_view text, std::string& error) {
    if (!out_.is_open() && !open(error)) return false;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.close();
    if (out_.fail()) {
        discard();
        error = "cannot write the " + what_ + " '" + path_ + "' in full";
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (temp_.empty()) return true;
    std::string why;
    if (!replace_file(temp_, target_, why)) {
        discard();
        error = "cannot put the " + what_ + " '" + path_ + "' in place: " + why;
        return false;
    }
    temp_.clear();
    return true;
}

bool write_outputs(const std::vector<OutputText>& outputs, std::string& error) {
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const auto& o : outputs) {
        files.push_back(std::make_unique<OutputFile>(o.what, o.path, o.text_mode));
        if (!files.back()->write(o.text, error)) return false;  // the written temporaries go with `files`
    }
    for (auto& f : files)
        if (!f->commit(error)) return false;
    return true;
}

}  // namespace torva

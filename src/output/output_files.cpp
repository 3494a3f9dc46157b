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
#include <mutex>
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
    DIRECT,     // a named pipe or a character device: written in place
    DESCRIPTOR, // an open descriptor of this process (/dev/stdout): written through it
    DIRECTORY,  // refused
    OTHER,      // refused: a socket, a block device, a name that cannot be examined
};

struct Location {
    Kind kind = Kind::OTHER;
    bool device = false;  // a character device: nothing on it can be lost
    fs::path target;      // the file itself, links followed
    std::string why;      // for OTHER: what was found
    int descriptor = -1;  // for DESCRIPTOR
};

#ifdef _WIN32
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
#endif

#ifdef _WIN32
// Names that stand for a device rather than a file (the reserved names such as
// NUL and CON, and \\.\ paths): written where they are, never replaced.
bool system_name(const fs::path& p) {
    const std::string whole = p.string();
    if (whole.rfind("\\\\.\\", 0) == 0 || whole.rfind("//./", 0) == 0) return true;  // \\.\pipe\x, \\.\COM1
    const std::string stem = lower(p.stem().string());
    static constexpr const char* reserved[] = {"nul", "con", "prn", "aux", "conin$", "conout$"};
    for (const char* r : reserved)
        if (stem == r) return true;
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
}
#else
// The number N of a descriptor of this process named as a file (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and
// /proc/PID/fd/N of this process), else -1.
int own_descriptor(const std::string& a) {
    if (a == "/dev/stdin") return 0;
    if (a == "/dev/stdout") return 1;
    if (a == "/dev/stderr") return 2;
    const std::string own = "/proc/" + std::to_string(static_cast<long>(getpid())) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), own}) {
        if (a.rfind(prefix, 0) != 0) continue;
        const std::string n = a.substr(prefix.size());
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(n);
    }
    return -1;
}

bool under(const std::string& a, const char* folder) { return a.rfind(folder, 0) == 0; }

// What an open descriptor leads to, judged as the file itself: a regular file
// there is the user's redirection (`> out.json`), a pipe or socket the other
// end of a pipeline, a terminal a character device; a block device is refused.
Location descriptor_location(int fd, const fs::path& name) {
    Location loc;
    loc.target = name;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        loc.why = "descriptor " + std::to_string(fd) + " is not open";
        return loc;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        loc.why = "descriptor " + std::to_string(fd) + " is open for reading only";
        return loc;
    }
    if (S_ISBLK(st.st_mode)) {
        loc.why = "it leads to a block device";
        return loc;
    }
    if (S_ISDIR(st.st_mode)) {
        loc.kind = Kind::DIRECTORY;
        return loc;
    }
    loc.kind = Kind::DESCRIPTOR;
    loc.descriptor = fd;
    loc.device = S_ISCHR(st.st_mode);
    if (S_ISREG(st.st_mode)) {
        // The file itself, so that a redirection into an input is found.
        std::error_code ec;
        const fs::path to = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        if (!ec && to.is_absolute()) loc.target = to;
    }
    return loc;
}
#endif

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
#ifdef _WIN32
        if (system_name(p)) {
            std::error_code ed;
            const fs::file_type type = fs::status(p, ed).type();
            loc.kind = type == fs::file_type::directory ? Kind::DIRECTORY : Kind::DIRECT;
            loc.device = type == fs::file_type::character;
            return loc;
        }
#else
        // Under /dev and /proc a name may stand for a disk or a kernel setting:
        // only this process's own descriptors, and under /dev character
        // devices and pipes, are written; everything else there is refused.
        std::error_code ea;
        const std::string a = fs::absolute(p, ea).lexically_normal().string();
        if (!ea) {
            if (const int fd = own_descriptor(a); fd >= 0) return descriptor_location(fd, p);
            if (under(a, "/proc/")) {
                loc.why = "under /proc only this program's own descriptors, such as /proc/self/fd/1, are written";
                return loc;
            }
            if (under(a, "/dev/")) {
                switch (st.type()) {
                    case fs::file_type::symlink: break;  // followed below (/dev/disk/by-id/... leads to a disk)
                    case fs::file_type::character: loc.kind = Kind::DIRECT; loc.device = true; return loc;
                    case fs::file_type::fifo: loc.kind = Kind::DIRECT; return loc;
                    case fs::file_type::directory: loc.kind = Kind::DIRECTORY; return loc;
                    case fs::file_type::block: loc.why = "it is a block device: a disk is never written"; return loc;
                    default:
                        loc.why = "under /dev only character devices, pipes and this program's own descriptors are "
                                  "written";
                        return loc;
                }
            }
        }
#endif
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
            case fs::file_type::block: loc.why = "it is a block device: a disk is never written"; return loc;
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
    return "the " + what + " '" + path + "' cannot be written (" + loc.why + "); name a regular file";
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
    // By its permission bits too: root may write any file, but a file its
    // owner made read-only is not to be replaced by a run.
    struct stat st {};
    return ::access(target.c_str(), W_OK) == 0 && ::stat(target.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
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

// The temporary files of this process that exist now. A stop signal ends the
// process, not one run, so this list is kept for the process as a whole: it is
// the one thing the library keeps beyond a call, and it never changes what an
// analysis computes. Never destroyed, so that it serves until the very end.
struct Temporaries {
    std::mutex lock;
    std::vector<std::string> names;  // a few at a time
    bool closed = false;             // the program is stopping: no new one is made
};

Temporaries& temporaries() {
    static Temporaries* const list = new Temporaries;
    return *list;
}

void forget_temporary(const std::string& name) {
    Temporaries& t = temporaries();
    std::lock_guard<std::mutex> g(t.lock);
    const auto at = std::find(t.names.begin(), t.names.end(), name);
    if (at != t.names.end()) t.names.erase(at);
}

}  // namespace

void remove_temporaries() {
    Temporaries& t = temporaries();
    std::lock_guard<std::mutex> g(t.lock);
    t.closed = true;
    for (const std::string& name : t.names) std::remove(name.c_str());
    t.names.clear();
}

void RunFiles::add_input(std::string what, std::string path) {
    if (!path.empty()) inputs_.push_back({std::move(what), std::move(path)});
}

std::string RunFiles::claim_output(std::string what, std::string path) {
    const Location loc = locate(path);
    // An input is named as such even where its spelling is refused anyway
    // (/proc/self/cwd/job.in): that says best what would have been lost.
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
    if (!loc.device) {
        const fs::path id = identity(loc.target);
        for (const auto& n : numbered_)
            if (n.holds(id.parent_path().string(), id.filename().string()))
                return "the " + n.what + " and the " + what + " are both '" + path + "'; name two different files";
    }
    if (loc.kind == Kind::DIRECTORY || loc.kind == Kind::OTHER) return refusal_of_kind(what, path, loc);
    if (loc.kind == Kind::REGULAR && !writable(loc.target))
        return "the " + what + " '" + path + "' is read-only; name another file or make it writable";
    outputs_.push_back({std::move(what), std::move(path)});
    return {};
}

bool RunFiles::Numbered::holds(const std::string& folder_identity, const std::string& name) const {
    if (folder_identity != folder || name.rfind(stem, 0) != 0) return false;
    const std::size_t digits = name.find_first_not_of("0123456789", stem.size());
    if (digits == std::string::npos || digits == stem.size() || digits - stem.size() > 18) return false;
    const std::string number = name.substr(stem.size(), digits - stem.size());
    if (number.size() > 1 && number[0] == '0') return false;  // case7, never case07
    if (std::stoll(number) >= count) return false;
    for (const std::string& ext : extensions)
        if (name.compare(digits, std::string::npos, ext) == 0) return true;
    return false;
}

std::string RunFiles::claim_numbered(std::string what, std::string folder, std::string stem,
                                     std::vector<std::string> extensions, std::int64_t count) {
    const std::string shown = (fs::path(folder) / (stem + "N" + (extensions.empty() ? "" : extensions[0]))).string();
    const Location at = locate(folder);
    if (at.kind != Kind::ABSENT && at.kind != Kind::DIRECTORY)
        return "the folder of the " + what + " '" + folder + "' is not a directory; name another";
    Numbered n{what, identity(at.target), stem, std::move(extensions), count};
    // The inputs and outputs named so far: one that lies in the folder under
    // one of the numbered names would be replaced by a case.
    auto lands_on = [&](const Named& f) {
        const fs::path id = identity(locate(f.path).target);
        return n.holds(id.parent_path().string(), id.filename().string());
    };
    for (const auto& in : inputs_)
        if (lands_on(in))
            return "the " + what + " '" + shown + "' would replace " + in.what + " '" + in.path +
                   "'; name another output prefix (-o) or move the input";
    for (const auto& out : outputs_)
        if (lands_on(out))
            return "the " + out.what + " '" + out.path + "' is one of the " + what + " '" + shown +
                   "'; name two different files";
    // Files already in the folder under those names: each is judged as a
    // single output would be (a link or hard link to an input, a directory).
    if (at.kind == Kind::DIRECTORY) {
        std::error_code ec;
        for (fs::directory_iterator it(at.target, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!n.holds(n.folder, name)) continue;
            const std::string path = (fs::path(folder) / name).string();
            const Location loc = locate(path);
            if (!loc.device)
                for (const auto& in : inputs_)
                    if (same_file(path, loc.target, in.path))
                        return "the " + what + " '" + path + "' would replace " + in.what + " '" + in.path +
                               "'; name another output prefix (-o) or remove it";
            if (loc.kind == Kind::DIRECTORY || loc.kind == Kind::OTHER) return refusal_of_kind(what, path, loc);
        }
    }
    numbered_.push_back(std::move(n));
    return {};
}

OutputFile::OutputFile(std::string what, std::string path, bool text_mode)
    : what_(std::move(what)), path_(std::move(path)), text_mode_(text_mode) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
#ifndef _WIN32
    if (descriptor_ >= 0) ::close(descriptor_);
#endif
    descriptor_ = -1;
    if (out_.is_open()) out_.close();
    out_.clear();
    if (temp_.empty()) return;
    std::error_code ec;
    fs::remove(temp_, ec);  // removed before it leaves the list: a stop in between finds it gone
    forget_temporary(temp_);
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
#ifndef _WIN32
    if (loc.kind == Kind::DESCRIPTOR) {
        // Written through the descriptor the shell opened, at its place and in
        // its mode (`>>` appends), never reopened and truncated by name.
        descriptor_ = ::fcntl(loc.descriptor, F_DUPFD_CLOEXEC, 3);
        if (descriptor_ < 0) {
            error = "cannot open " + name + " for writing: " + system_error_text(errno);
            return false;
        }
        return true;
    }
#endif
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
    {
        // Made and listed in one step, so that a stop never misses one.
        Temporaries& t = temporaries();
        std::lock_guard<std::mutex> g(t.lock);
        if (t.closed) {
            error = "cannot write " + name + ": the program is being stopped";
            return false;
        }
        for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
            std::string candidate = temp_candidate(loc.target, this);
            if (create_new(candidate, err)) temp = std::move(candidate);
            else if (err != EEXIST) break;
        }
        if (!temp.empty()) t.names.push_back(temp);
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
    if (!out_.is_open() && descriptor_ < 0 && !open(error)) return false;
#ifndef _WIN32
    if (descriptor_ >= 0) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(descriptor_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        const bool closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
        if (done < text.size() || !closed) {
            error = "cannot write the " + what_ + " '" + path_ + "' in full";
            return false;
        }
        return true;
    }
#endif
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
    forget_temporary(temp_);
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

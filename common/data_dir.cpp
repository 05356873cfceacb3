/*
 * Turns the typed command line into a data directory prefix, builds battle file names, and finds
 * on a case-sensitive disk the files that case-blind names mean. CommandLineText feeds
 * DataDirFrom, whose result ends in a separator so that a file name can be appended directly.
 * ResolvePath does the lookup, walking one component at a time with FindEntry, and the existence,
 * identity and display functions build on it. No state is kept between calls: each asks the disk
 * afresh, so an answer holds only until the directories change. Nothing here creates or alters a
 * file.
 */
#include "common/data_dir.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kor {

// Starts at 1 to leave out the program name. An unquoted directory name with a blank arrives as
// two arguments and is put together again: "my" and "games" give "my games".
std::string CommandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

namespace {
bool IsDirectory(const std::string& p);
}  // namespace

std::string DataDirFrom(const std::string& command_line_text) {
    std::string t = command_line_text;
    size_t start = t.find_first_not_of(' ');
    t = start == std::string::npos ? std::string() : t.substr(start);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Empty text must stay empty, meaning the current directory: a lone "\" would be taken by
    // ResolvePath as the root.
    if (t.empty()) return t;
    if (t.back() != '\\') t += '\\';
    std::string on_disk = t;
    std::replace(on_disk.begin(), on_disk.end(), '\\', '/');
    // The test uses a copy with "/" because the disk does not know "\" as a separator; the
    // returned text keeps its own separators. For example "data" gives "data\" when that directory
    // exists, otherwise "DATA\".
    if (IsDirectory(on_disk)) return t;
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return t;
}

std::string NumberText(int16_t n) { return std::to_string(int(n)); }

// Both numbers are narrowed to 16 bits first, so values outside -32768 to 32767 wrap: 1 and 11
// give "1vs11.svr", but 40000 would appear as -25536.
std::string PairFileName(int a, int b) {
    return NumberText(int16_t(a)) + "vs" + NumberText(int16_t(b)) + ".svr";
}

std::string PlayerFileName(int n) { return "KOR" + NumberText(int16_t(n)) + ".DAT"; }

namespace {

// Folds only the letters a-z, whatever the locale; any other byte, including those of accented
// letters, must be identical.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool IsDirectory(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` that matches `name` without regard to case: the exact
// spelling when it is there, otherwise the first match in byte order.
// With `want_dir`, only directories count.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name, bool want_dir) {
    std::string exact = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    // lstat also succeeds for a symbolic link whose target is missing, so such a link still counts
    // as the exact spelling. When a directory is wanted and the exact name is something else, the
    // scan below may still find another spelling.
    if (::lstat(exact.c_str(), &st) == 0 || ::stat(exact.c_str(), &st) == 0) {
        if (!want_dir || IsDirectory(exact)) return name;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!SameIgnoringCase(entry, name)) continue;
        if (want_dir && !IsDirectory(dir.empty() ? entry : dir + "/" + entry)) continue;
        matches.push_back(entry);
    }
    ::closedir(d);
    if (matches.empty()) return std::nullopt;
    // readdir gives no fixed order, so taking the smallest makes the choice repeatable: of "Data"
    // and "dATA", "Data" wins because "D" sorts before "d".
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ExactSpelling(const std::string& system_path) {
    std::string direct = system_path;
    std::replace(direct.begin(), direct.end(), '\\', '/');
    if (!direct.empty() && direct.back() == '/') direct.clear();
    return direct;
}

std::optional<std::string> ResolvePath(const std::string& system_path) {
    // A path that exists exactly as spelled is what the walk below would find
    // too (the exact spelling wins at every component); one stat settles it.
    // The viewer reopens its weapon tables for every shot, so this is hot.
    if (std::string direct = ExactSpelling(system_path); !direct.empty()) {
        struct stat st;
        if (::stat(direct.c_str(), &st) == 0) return direct;
    }
    std::vector<std::string> parts;
    std::string current;
    for (char c : system_path) {
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Text after the last separator is always pushed, even when empty: "A\B\" gives "A", "B" and
    // "", and the empty last part stands for the directory itself.
    parts.push_back(current);

    std::string resolved;  // "" means the current directory
    size_t first = 0;
    if (!system_path.empty() && (system_path[0] == '/' || system_path[0] == '\\')) {
        resolved = "/";
        // The leading separator left an empty first part, which is skipped since "/" already
        // stands for it.
        first = 1;
    }
    auto join = [&](const std::string& name) {
        if (resolved.empty()) return name;
        if (resolved.back() == '/') return resolved + name;
        return resolved + "/" + name;
    };
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part.empty()) {
            if (last) return resolved.empty() ? std::string(".") : resolved;
            continue;
        }
        // The dot names are taken literally, as FindEntry's scan leaves them out.
        if (part == "." || part == "..") {
            resolved = join(part);
            if (!last && !IsDirectory(resolved)) return std::nullopt;
            continue;
        }
        std::string base = resolved.empty() ? std::string() : (resolved == "/" ? "/" : resolved);
        if (last) {
            if (!resolved.empty() && !IsDirectory(resolved)) return std::nullopt;
            auto found = FindEntry(base, part, false);
            // A missing last name is no failure: the path comes back with the given spelling so
            // that a caller can create the file. Callers must therefore still test for existence.
            resolved = join(found ? *found : part);
        } else {
            auto found = FindEntry(base, part, true);
            if (!found) return std::nullopt;
            resolved = join(*found);
        }
    }
    return resolved.empty() ? std::string(".") : resolved;
}

bool FileExists(const std::string& system_path) {
    auto p = ResolvePath(system_path);
    if (!p) return false;
    struct stat st;
    // stat follows links, so a link to a regular file counts as one.
    return ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const std::string& path, const std::string& system_path) {
    const auto other = ResolvePath(system_path);
    struct stat a, b;
    if (!other || ::stat(path.c_str(), &a) != 0 || ::stat(other->c_str(), &b) != 0) return false;
    // An inode number is unique only within one device, so both must agree.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        // A name that is missing or is no link ends the chain, which is how a link's absent target
        // gets returned.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n < 0) return p;
        // readlink writes no terminating zero, so the length comes from its result.
        const std::string t(target, size_t(n));
        const size_t slash = p.rfind('/');
        // For example, link "out/a.png" with target "../b.png" becomes "out/../b.png".
        p = t.front() == '/' || slash == std::string::npos ? t : p.substr(0, slash + 1) + t;
    }
    return {};
}

namespace {

// The directory part and the last component of a POSIX path.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // A slash at position 0 is kept as the directory, so "/a" splits into "/" and "a" rather than
    // an empty directory.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat x, y;
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace

bool CaseBlindlySameFile(const std::string& path, const std::string& system_path) {
    if (IsSameFile(path, system_path)) return true;
    const auto resolved = ResolvePath(system_path);
    if (!resolved) return false;
    const auto [system_dir, system_name] = SplitLast(*resolved);
    // Tries the name as typed and the name its links lead to, since either may collide; a loop of
    // links yields an empty candidate, which is skipped.
    for (const std::string& candidate : {path, FollowLinks(path)}) {
        if (candidate.empty()) continue;
        const auto [dir, name] = SplitLast(candidate);
        if (SameIgnoringCase(name, system_name) && SameDirectory(dir, system_dir)) return true;
    }
    return false;
}

std::string ShownPath(const std::string& system_path) {
    const auto resolved = ResolvePath(system_path);
    std::string shown = resolved ? *resolved : system_path;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    // The current directory's files by their own names: "kor.svr", not "./kor.svr".
    if (shown.size() > 2 && shown.starts_with("./")) shown.erase(0, 2);
    return shown;
}

std::string DataDirProblem(const std::string& command_line_text) {
    std::string typed = command_line_text;
    // For text of blanks only the search returns npos, which min cuts down to the size, so
    // everything is erased.
    typed.erase(0, std::min(typed.size(), typed.find_first_not_of(' ')));
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (typed.empty()) return {};
    // Walk the components as typed; each prefix is looked up as the programs
    // look it up (without regard to case), as a last component, so that a
    // file where a directory belongs is found and named.
    std::string prefix;
    size_t at = 0;
    while (at < typed.size()) {
        size_t end = typed.find_first_of("/\\", at);
        if (end == std::string::npos) end = typed.size();
        const bool root = end == 0;
        prefix += typed.substr(at, end - at);
        at = end + 1;
        // The root test comes first because prefix is still empty then and has no last character.
        // The other tests catch doubled separators, which add no component.
        if (root || prefix.back() == '/' || prefix.back() == '\\') {
            prefix += '/';
            continue;
        }
        std::string shown = prefix;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        const std::optional<std::string> on_disk = ResolvePath(prefix);
        struct stat st;
        // ResolvePath also returns a path for a missing last name, so only the stat shows that it
        // is absent.
        if (!on_disk || ::stat(on_disk->c_str(), &st) != 0) return shown + "/ does not exist";
        // For example, "kor.hst" typed where the disk has "KOR.HST" is shown as "kor.hst/ (on disk
        // KOR.HST)".
        const std::string both = *on_disk == shown ? shown + "/" : shown + "/ (on disk " + *on_disk + ")";
        if (!S_ISDIR(st.st_mode)) return both + " is a file, not a directory";
        prefix += '/';
    }
    return {};
}

}  // namespace kor

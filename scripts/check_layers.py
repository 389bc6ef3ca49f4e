#!/usr/bin/env python3
"""Holds the layers of the source tree, which the build alone cannot see:

  platform < base < schooldata, picture, webstore < classroom < ui
           < console, configeditor

- a file includes project headers of its own layer or a lower one only
  (folders of one layer do not include each other);
- Qt is absent below classroom/, classroom/ uses QtCore only, and QtWidgets
  and QtGui belong to ui/ and the programs;
- system interfaces (POSIX headers and calls) are used in platform/ only;
  every other layer reaches them through platform/.

The tests of a layer (tests/<layer>/) follow the include rule of that layer.
Includes are read from the sources; system calls are read from the undefined
symbols of the compiled objects (--objects, a build tree), so the check runs
after a build. Exit status 1 and one line per finding when a rule is broken.
"""

import argparse
import glob
import os
import re
import subprocess
import sys

LAYERS = {
    "platform": 0,
    "base": 1,
    "schooldata": 2,
    "picture": 2,
    "webstore": 2,
    "classroom": 3,
    "ui": 4,
    "console": 5,
    "configeditor": 5,
}

# Files that still reach the system directly and whose move behind platform/
# is under way in another branch; each owner empties their own entries. An
# entry that no longer breaks a rule is reported, so the list only shrinks.
PENDING_SYSTEM_CALLS = set()

POSIX_HEADERS = {
    "unistd.h", "fcntl.h", "dirent.h", "pthread.h", "poll.h",
    "spawn.h", "pwd.h", "grp.h", "ifaddrs.h", "netdb.h", "termios.h", "glob.h",
    "fnmatch.h", "dlfcn.h", "syslog.h", "utime.h", "sched.h", "semaphore.h",
    "mqueue.h", "libgen.h", "sys/", "netinet/", "arpa/", "net/", "linux/",
}

# Functions of the system interface that the C and C++ libraries do not
# define. Several are also declared by standard headers on glibc (setenv,
# localtime_r, strerror_r, kill), so the calls are looked for, not only the
# headers.
# Functions of the system interface outside the C and C++ standards. They are
# looked for among the undefined symbols of the compiled objects, where a
# call cannot hide behind a name that a class or a local also uses (Qt's
# connect and close, a socket class's bind) and where a declaration pulled in
# by a standard header (glibc declares close and setenv there) does not help.
# The threads, clocks and sleeps of the C++ library compile to pthread_*,
# clock_gettime and nanosleep and are not counted.
POSIX_CALLS = set("""
open openat creat close read write pread pwrite readv writev lseek fstat stat
lstat fstatat statx unlink unlinkat rename renameat renameat2 mkdir mkdirat
rmdir opendir fdopendir readdir closedir dirfd socket socketpair bind connect
listen accept accept4 send sendto sendmsg recv recvfrom recvmsg setsockopt
getsockopt getsockname getpeername shutdown poll ppoll select pselect epoll_create1
epoll_ctl epoll_wait fork vfork execv execve execvp execvpe posix_spawn posix_spawnp
kill killpg waitpid waitid wait gethostname getuid geteuid getgid getegid
getpwuid getpwuid_r getpwnam getpwnam_r getgrgid getgrgid_r pipe pipe2 dup dup2
dup3 fcntl ioctl fsync fdatasync ftruncate truncate chmod fchmod fchmodat chown
fchown lchown utimes utimensat futimens symlink symlinkat readlink readlinkat
realpath access faccessat usleep sleep getifaddrs freeifaddrs inet_pton
inet_ntop inet_addr inet_aton inet_ntoa htons htonl ntohs ntohl getaddrinfo
freeaddrinfo gethostbyname eventfd sigaction sigprocmask sigemptyset sigaddset
setenv unsetenv putenv mkstemp mkostemp mkdtemp fdopen fileno flock
lockf statvfs fstatvfs getcwd chdir fchdir umask sysconf getrlimit setrlimit
prctl localtime_r gmtime_r strerror_r fnmatch glob globfree getxattr setxattr
fgetxattr fsetxattr lgetxattr link linkat isatty setsid getppid getpid getsid
setuid setgid setgroups initgroups sendfile copy_file_range memfd_create
""".split())
# glibc's names for the same calls: open64, __open_2, __read_chk, __xstat64 ...
SYMBOL_FORMS = re.compile(r"^_*(?:x|fx|lx)?(?P<name>[a-z_0-9]+?)(?:64)?(?:_2|_chk)?$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def strip_comments_and_strings(text):
    """Blanks out comments and literals, keeping line breaks and #include lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            line_start = text.rfind("\n", 0, i) + 1
            if re.match(r"\s*#\s*include", text[line_start:i]):
                j = text.find("\n", i)
                j = n if j < 0 else j
                out.append(text[i:j])
                i = j
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def qt_module_of(header, qt_root):
    if "/" in header:
        return header.split("/", 1)[0]
    if qt_root:
        for module in sorted(os.listdir(qt_root)):
            if os.path.isfile(os.path.join(qt_root, module, header)):
                return module
    return "an unknown Qt module"


def find_qt_root(given):
    candidates = re.split(r"[;:]", given) if given else []
    candidates += glob.glob("/usr/include/*/qt6") + ["/usr/include/qt6"]
    for path in candidates:
        if path and os.path.isdir(os.path.join(path, "QtCore")):
            return path
    return None


def is_posix_header(header):
    return any(header == h or (h.endswith("/") and header.startswith(h)) for h in POSIX_HEADERS)


def layer_of(rel):
    parts = rel.split(os.sep)
    if parts[0] == "tests" and len(parts) > 2:
        return parts[1], False
    return parts[0], True


def check_source(path, rel, qt_root, findings, system_findings):
    layer_name, product = layer_of(rel)
    layer = LAYERS[layer_name]
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments_and_strings(f.read())
    for m in INCLUDE.finditer(text):
        kind, header = m.groups()
        where = f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"
        if kind == '"':
            top = header.split("/", 1)[0]
            if top in LAYERS and (LAYERS[top] > layer or (LAYERS[top] == layer and top != layer_name)):
                findings.append(f"{where}: {layer_name}/ includes {header} from a higher layer")
        elif header.startswith("Q"):
            module = qt_module_of(header, qt_root)
            if layer < LAYERS["classroom"]:
                findings.append(f"{where}: {layer_name}/ includes Qt ({header}); Qt starts at classroom/")
            elif layer == LAYERS["classroom"] and module != "QtCore":
                findings.append(f"{where}: classroom/ includes {header} from {module}; only QtCore belongs here")
        elif product and layer_name != "platform" and is_posix_header(header):
            system_findings.setdefault(rel, []).append(f"{where}: system header <{header}> outside platform/")


def undefined_symbols(objects):
    out = subprocess.run(["nm", "-u", "--format=posix"] + objects, capture_output=True, text=True, check=False)
    current = None
    symbols = {}
    for line in out.stdout.splitlines():
        if line.endswith(":") and " " not in line:
            current = line[:-1]
            symbols[current] = []
        elif current and line:
            symbols[current].append(line.split()[0])
    return symbols


def check_objects(root, build, system_findings):
    """Finds the system calls of every compiled source outside platform/."""
    by_object = {}
    for layer_name in LAYERS:
        if layer_name == "platform":
            continue
        pattern = os.path.join(build, layer_name, "CMakeFiles", "*.dir", "**", "*.o")
        for obj in glob.glob(pattern, recursive=True):
            inner = obj.split(".dir" + os.sep, 1)[1][: -len(".o")]
            rel = os.path.join(layer_name, inner)
            if os.path.isfile(os.path.join(root, rel)):
                by_object[obj] = rel
    if not by_object:
        return 0
    objects = sorted(by_object)
    for start in range(0, len(objects), 200):
        for obj, symbols in undefined_symbols(objects[start:start + 200]).items():
            rel = by_object.get(obj)
            if rel is None:
                continue
            for symbol in symbols:
                m = SYMBOL_FORMS.match(symbol)
                if m and m.group("name") in POSIX_CALLS:
                    system_findings.setdefault(rel, []).append(
                        f"{rel}: calls {m.group('name')}() ({symbol}) outside platform/")
    return len(objects)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--objects", help="build tree whose compiled objects are searched for system calls")
    parser.add_argument("--qt-include", help="Qt's include folders, separated by ':' or ';'")
    args = parser.parse_args()
    root = os.path.abspath(args.source)
    qt_root = find_qt_root(args.qt_include)

    findings = []
    system_findings = {}
    for top in ["", "tests"]:
        for layer_name in LAYERS:
            folder = os.path.join(root, top, layer_name)
            for path in sorted(glob.glob(os.path.join(folder, "**", "*.*"), recursive=True)):
                if path.endswith((".h", ".cpp")):
                    check_source(path, os.path.relpath(path, root), qt_root, findings, system_findings)
    objects = check_objects(root, os.path.abspath(args.objects), system_findings) if args.objects else 0

    for rel, lines in sorted(system_findings.items()):
        if rel not in PENDING_SYSTEM_CALLS:
            findings.extend(lines)
    for rel in sorted(PENDING_SYSTEM_CALLS):
        if not os.path.isfile(os.path.join(root, rel)):
            findings.append(f"{rel}: listed in PENDING_SYSTEM_CALLS but not found")
        elif rel not in system_findings and (objects or not rel.endswith(".cpp")):
            findings.append(f"{rel}: no longer reaches the system directly; remove it from PENDING_SYSTEM_CALLS")

    for finding in findings:
        print(finding)
    searched = f", {objects} objects searched" if args.objects else ", objects not searched"
    if findings:
        print(f"layer check: {len(findings)} finding(s){searched}")
        return 1
    print(f"layer check: clean{searched}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

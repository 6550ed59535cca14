# Counts the system calls on BBS.EXE in an `strace -f -yy` log, by kind, with the bytes moved. A call is on
# the file when a descriptor among its arguments decodes to .../BBS.EXE, or when its path argument (first, or
# second after a directory descriptor) names it. A stat-like call by name that the open follows is the look
# before the open (what the name is, before anything is opened); the other stat-like calls by name are the
# existence test and are counted apart; a stat-like call on the open descriptor is a look at the open file
# (its mode, and whether it is the file looked at). Prints one line:
#   opens reads read_bytes writes write_bytes flushes closes looks looks_before others other_names existence
#   existence_names
BEGIN {
    split("open openat openat2 creat", list); for (i in list) kind_of[list[i]] = "open"
    split("read pread64 readv preadv preadv2", list); for (i in list) kind_of[list[i]] = "read"
    split("write pwrite64 writev pwritev pwritev2", list); for (i in list) kind_of[list[i]] = "write"
    split("fsync fdatasync sync_file_range", list); for (i in list) kind_of[list[i]] = "flush"
    kind_of["close"] = "close"
    split("stat lstat newfstatat fstatat64 statx access faccessat faccessat2", list)
    for (i in list) stat_like[list[i]] = 1
    split("fstat newfstatat fstatat64 statx", list); for (i in list) look_like[list[i]] = 1
    split("open read write flush close look before other existence", kinds); for (i in kinds) count[kinds[i]] = 0
    bytes["read"] = 0; bytes["write"] = 0
}

# Process exits and signals are no calls.
/^[0-9]+ +(\+\+\+|---)/ { next }

{
    pid = $1
    line = $0
    sub(/^[0-9]+ +/, "", line)
}

# The second half of a call that another process interrupted: only its result is new.
line ~ /^<\.\.\. [a-z0-9_]+ resumed>/ {
    if (pid in pending) {
        add_bytes(pending[pid], line)
        delete pending[pid]
    }
    next
}

{
    name = line; sub(/\(.*/, "", name)
    if (name == "execve") next  # the program's own arguments may spell the name
    args = line; sub(/^[^(]*\(/, "", args)
    by_fd = args ~ /[0-9]+<[^>]*\/BBS\.EXE>/
    by_name = args ~ /^([A-Z_0-9]+(<[^>]*>)?, )?"([^"]*\/)?BBS\.EXE"/
    if (!by_fd && !by_name) next

    kind = (name in kind_of) ? kind_of[name] : "other"
    # A look by name is the existence test unless an open follows it.
    if (last_by_name != "") {
        if (kind == "open") count["before"]++
        else {
            count["existence"]++
            existence_names = add_name(existence_names, last_by_name)
        }
        last_by_name = ""
    }
    if (by_name && !by_fd && (name in stat_like)) {
        last_by_name = name
        next
    }
    if (by_fd && (name in look_like)) kind = "look"
    count[kind]++
    if (kind == "other") other_names = add_name(other_names, name)
    if (line ~ /<unfinished \.\.\.>$/) pending[pid] = kind
    else add_bytes(kind, line)
}

END {
    if (last_by_name != "") {
        count["existence"]++
        existence_names = add_name(existence_names, last_by_name)
    }
    print count["open"], count["read"], bytes["read"], count["write"], bytes["write"], count["flush"],
        count["close"], count["look"], count["before"], count["other"], (other_names == "" ? "-" : other_names),
        count["existence"], (existence_names == "" ? "-" : existence_names)
}

function add_bytes(kind, line,    result) {
    if (kind != "read" && kind != "write") return
    if (match(line, /\) += [0-9]+/)) {
        result = substr(line, RSTART, RLENGTH)
        sub(/^\) += /, "", result)
        bytes[kind] += result
    }
}

function add_name(names, name) {
    if (index("," names ",", "," name ",")) return names
    return names == "" ? name : names "," name
}

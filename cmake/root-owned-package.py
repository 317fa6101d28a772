"""Gives every entry of a gzipped tarball or a zip to root, in place.

CPack's archive generators store each staged file's owner, which is whoever
built the package; `tar -x` run as root keeps those owners, so a tarball
unpacked into /usr/local as the README says would hand /usr/local/bin to the
builder (and `unzip -X` does the same with a zip). The .deb already stores
root/root; this makes the tarball and the zip say the same, and makes them the
same bytes whoever builds them.

The tarball is written again with names, modes, times and the order of its
entries as they were, in a gzip stream whose header holds no name and no time.
The zip is changed where it stands: the user and group numbers of each entry's
Info-ZIP Unix field (0x7875) are set to 0, in both headers, and nothing else
moves.

  root-owned-package.py PACKAGE...        gives each package's entries to root
  root-owned-package.py --owners ZIP      lists each entry of a zip as
                                          "- UID/GID NAME", as tar -tv would
                                          (0/0 where the entry names no owner)
"""
import gzip
import io
import struct
import sys
import tarfile
import zipfile


def tarball(path):
    with tarfile.open(path, "r:gz") as old:
        entries = [(entry, old.extractfile(entry).read() if entry.isreg() else None)
                   for entry in old.getmembers()]
    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode="w", format=tarfile.USTAR_FORMAT) as new:
        for entry, data in entries:
            entry.uid = entry.gid = 0
            entry.uname = entry.gname = "root"
            new.addfile(entry, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as out, \
            gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as packed:
        packed.write(tar.getvalue())


def zero_unix_ids(data, start, length):
    """Sets the ids of any 0x7875 field among the extra fields at data[start:start+length]."""
    at, end = start, start + length
    while at + 4 <= end:
        kind, size = struct.unpack_from("<HH", data, at)
        body = at + 4
        if kind == 0x7875:
            # version, then a size and a number for the user, then for the group
            field = body + 1
            for _ in range(2):
                width = data[field]
                data[field + 1:field + 1 + width] = bytes(width)
                field += 1 + width
        at = body + size
    if at != end:
        raise ValueError("malformed extra fields at offset %d" % start)


def zip_file(path):
    data = bytearray(open(path, "rb").read())
    eocd = data.rindex(b"PK\x05\x06")
    count, _, directory = struct.unpack_from("<HII", data, eocd + 10)
    at = directory
    for _ in range(count):
        if data[at:at + 4] != b"PK\x01\x02":
            raise ValueError("no central directory entry at offset %d" % at)
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        (local,) = struct.unpack_from("<I", data, at + 42)
        zero_unix_ids(data, at + 46 + name, extra)
        if data[local:local + 4] != b"PK\x03\x04":
            raise ValueError("no local header at offset %d" % local)
        local_name, local_extra = struct.unpack_from("<HH", data, local + 26)
        zero_unix_ids(data, local + 30 + local_name, local_extra)
        at += 46 + name + extra + comment
    open(path, "wb").write(data)


def unix_ids(extra):
    """The user and group of a 0x7875 field among the extra fields `extra`, or None."""
    while len(extra) >= 4:
        kind, size = struct.unpack_from("<HH", extra)
        if kind == 0x7875:
            body = extra[4:4 + size]
            width = body[1]
            uid = int.from_bytes(body[2:2 + width], "little")
            gid = int.from_bytes(body[3 + width:3 + width + body[2 + width]], "little")
            return uid, gid
        extra = extra[4 + size:]
    return None


def zip_owners(path):
    for entry in zipfile.ZipFile(path).infolist():
        uid, gid = unix_ids(entry.extra) or (0, 0)
        print("- %d/%d %s" % (uid, gid, entry.filename))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--owners"]:
        for package in sys.argv[2:]:
            zip_owners(package)
    else:
        for package in sys.argv[1:]:
            (zip_file if package.endswith(".zip") else tarball)(package)

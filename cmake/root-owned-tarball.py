"""Gives every entry of a gzipped tarball to root, in place.

CPack's archive generators store each staged file's owner, which is whoever
built the package; `tar -x` run as root keeps those owners, so a tarball
unpacked into /usr/local as its README says would hand /usr/local/bin to the
builder. The .deb already stores root/root; this makes the tarball say the
same. Names, modes, times and the order of entries stay as they are, and the
gzip header holds no name and no time, so the output depends on the input
alone.
"""
import gzip
import io
import sys
import tarfile


def main(path):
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


if __name__ == "__main__":
    main(sys.argv[1])

# The same report in awk, for comparison: with -v flush=1 each line is flushed
# as it is written, as a report to a reader who waits for it must be.
# Numbers are awk's doubles rather than single precision, so the last digit may
# differ; the work per line is the same.
function value(line) {
    sub(/^[^>]*>/, "", line)
    sub(/<.*$/, "", line)
    return line
}
NR == 1 { next }
{
    pos = (NR - 2) % 5
    if (pos == 0) {
        if (substr($0, 2, 1) == "/") exit
    } else if (pos == 1) {
        name = value($0)
    } else if (pos == 2) {
        split(value($0), parts, ",")
        pop = int(parts[1]) * 1000 + int(parts[2]) * 100
    } else if (pos == 3) {
        area = int(value($0))
        n++
        names[n] = name
        density[n] = pop / area
        printf "%g\t%s\n", density[n], name
        if (flush) fflush()
        people += pop
        land += area
    }
}
END {
    mean = int(people / land)
    printf "\nKeskmine tihedus %g\n", mean
    if (flush) fflush()
    for (k = 1; k <= n; k++) {
        d = density[k] - mean
        if (d < 0) d = -d
        printf "%g\t%s\n", d, names[k]
        if (flush) fflush()
    }
}

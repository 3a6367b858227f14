#!/usr/bin/env bash
# Builds the container image from Debian packages only: no base image is pulled from any hub.
#
#   dist/container/build-image.sh [--engine podman|docker] [--build-dir DIR] [--no-test-image]
#                                 [--full]
#
# 1. the programs without windows (xingye-headless when the source has it, xingye-fleet,
#    xingye-ctl; xingye-sim for the test image), built with the windows off and stripped;
# 2. the Debian packages they need, found from the libraries they link (ldd, dpkg -S);
# 3. a minimal root file system of bookworm from this machine's own package sources
#    (mmdebstrap --variant=minbase) with those packages, the user xingye (uid 1000) and /data;
# 4. an image from it (Containerfile: FROM scratch, ADD the file system), tagged xingye:latest
#    and xingye:VERSION in the engine, and xingye-test:VERSION with the simulator beside;
# 5. the image's size;
# 6. with --full, xingye:full as well: the same and the sign-in helper (from a build with the
#    windows in DIR-full), Xvfb, x11vnc and Chinese fonts, for signing in without a desktop.
#
# Needs root (mmdebstrap in root mode) and a running engine: podman (runs as it is) or docker
# (a daemon answering DOCKER_HOST or its default socket).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
engine=""
build_dir="$source_dir/build/image"
test_image=1
full=0
while [ $# -gt 0 ]; do
    case "$1" in
    --engine) engine=${2:?--engine needs podman or docker}; shift 2 ;;
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    --no-test-image) test_image=0; shift ;;
    --full) full=1; shift ;;
    -h | --help) sed -n '2,19s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "build-image.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [ -z "$engine" ]; then
    if command -v podman >/dev/null; then engine=podman; else engine=docker; fi
fi
case "$engine" in podman | docker) ;; *) echo "build-image.sh: --engine podman|docker" >&2; exit 2 ;; esac
command -v mmdebstrap >/dev/null || { echo "build-image.sh: mmdebstrap is missing (apt-get install mmdebstrap)" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "build-image.sh: run as root (mmdebstrap's root mode)" >&2; exit 1; }

started=$(date +%s)
say() { printf '[%3ds] %s\n' $(($(date +%s) - started)) "$*"; }
version=$(sed -n 's/^project(xingye VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")

# ---- 1. the programs
say "building the programs without windows in $build_dir"
export CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=true
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXY_BUILD_GUI=OFF \
    -DXY_BUILD_TESTS=OFF -DXY_BUILD_BENCH=OFF >/dev/null
programs=(xingye-fleet xingye-ctl)
if grep -qs 'add_executable(xingye-headless' "$source_dir/headless/CMakeLists.txt"; then
    programs=(xingye-headless "${programs[@]}")
else
    say "note: this source has no xingye-headless yet; the image's fleet has no client to start"
fi
cmake --build "$build_dir" --parallel "${XY_JOBS:-4}" --target "${programs[@]}" xingye-sim >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/xingye-image.XXXXXX")
trap '[ -n "${XY_KEEP_IMAGE_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/context"
for program in "${programs[@]}" xingye-sim; do
    strip --strip-unneeded -o "$work/bin/$program" "$build_dir/$program"
done

# ---- 2. the packages they need
# The package that holds a library, whichever of its paths (/lib or /usr/lib) dpkg knows.
package_of() {
    local path
    for path in "$1" "$(realpath "$1")" "/usr$1" "${1#/usr}"; do
        dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    echo "build-image.sh: no package holds $1" >&2
    return 1
}
linked_packages() {
    local library
    for library in $(ldd "$@" | awk '$3 ~ /^\// {print $3}' | sort -u); do
        package_of "$library"
    done | sort -u
}
# Besides what is linked: the plug-ins Qt loads (SQLite for the statistics), the certificates
# for the game's web pages and the time zones for TZ.
extra=(libqt6sql6-sqlite ca-certificates tzdata)
# The simulator of the test image links a little more (libpng for its pictures): small enough to
# keep in the one file system.
runtime=$(linked_packages "${programs[@]/#/$work/bin/}" "$work/bin/xingye-sim" | tr '\n' ' ')
say "runtime packages: $runtime ${extra[*]}"

# ---- 3. the root file system
sources=/etc/apt/sources.list
[ -s "$sources" ] && grep -q '^deb ' "$sources" || sources=/etc/apt/sources.list.d/debian.sources
say "root file system from $sources"
# Left out: what nobody reads in a container (documentation, translations of the tools, the
# MIME database, which none of the programs asks, the leap-second time zones), what only installs
# (apt, debconf, perl, the tools that made the user and the certificates' links), and every
# character set conversion but the game's own (GBK, GB18030) and the Unicode ones.
gconv=/usr/lib/x86_64-linux-gnu/gconv
# root_file_system OUT PACKAGES PROGRAM...: the file system as a tar file. Merged /usr is set up
# by mmdebstrap's own hook, not by the usrmerge package (which pulls in perl).
root_file_system() {
    local out=$1 include=$2 package purge=()
    shift 2
    for package in apt libapt-pkg6.0 gpgv debian-archive-keyring e2fsprogs libext2fs2 libss2 passwd \
        adduser debconf openssl shared-mime-info libxml2; do
        [[ ",$include," == *",$package,"* ]] || purge+=("$package")
    done
    mmdebstrap --quiet --variant=minbase --format=tar --include="$include" \
        --hook-dir=/usr/share/mmdebstrap/hooks/merged-usr \
        --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
        --dpkgopt='path-exclude=/usr/share/info/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
        --dpkgopt='path-exclude=/usr/share/lintian/*' \
        --customize-hook="copy-in $(printf '%q ' "$@") /usr/bin" \
        --customize-hook='mkdir -p "$1/usr/lib/xingye"' \
        --customize-hook="copy-in $here/health-check /usr/lib/xingye" \
        --customize-hook='chroot "$1" useradd --uid 1000 --user-group --home-dir /data --no-create-home --shell /usr/sbin/nologin xingye' \
        --customize-hook='install -d -m 0750 -o 1000 -g 1000 "$1/data"' \
        --customize-hook="chroot \"\$1\" dpkg --purge --force-depends ${purge[*]} >/dev/null" \
        --customize-hook='chroot "$1" dpkg --purge --force-depends --force-remove-essential perl-base >/dev/null' \
        --customize-hook='rm -f "$1"/var/lib/dpkg/info/*.md5sums' \
        --customize-hook='rm -rf "$1"/usr/share/mime "$1"/usr/share/zoneinfo/right "$1"/var/cache/*' \
        --customize-hook="find \"\$1$gconv\" -name '*.so' $(printf -- "-not -name %s " GBK.so GB18030.so libGB.so UNICODE.so UTF-16.so UTF-32.so) -delete" \
        --customize-hook='rm -rf "$1"/var/lib/apt/lists/* "$1"/var/cache/apt/* "$1"/var/log/* "$1"/usr/share/doc "$1"/usr/share/man' \
        bookworm "$out" "$sources"
}
root_file_system "$work/context/rootfs.tar" "$(echo $runtime "${extra[@]}" | tr ' ' ',')" \
    "${programs[@]/#/$work/bin/}"
say "root file system: $(du -m "$work/context/rootfs.tar" | cut -f1) MB"

# ---- 4. the images
cp "$here/Containerfile" "$work/context/Containerfile"
format=()
if [ "$engine" = podman ]; then
    # The health check is kept in Docker's format only (OCI's has none). Nothing is pulled, so
    # no signature needs checking: the one image it starts from is the file system above.
    printf '{"default": [{"type": "insecureAcceptAnything"}]}\n' >"$work/policy.json"
    format=(--format docker --signature-policy "$work/policy.json")
fi
say "building xingye:$version with $engine"
$engine build --quiet "${format[@]}" -t "xingye:$version" -t xingye:latest \
    -f "$work/context/Containerfile" "$work/context" >/dev/null
if [ "$test_image" = 1 ]; then
    mkdir -p "$work/test"
    cp "$work/bin/xingye-sim" "$work/test/"
    printf 'FROM xingye:%s\nCOPY xingye-sim /usr/bin/xingye-sim\n' "$version" >"$work/test/Containerfile"
    say "building xingye-test:$version (the image and the simulator)"
    $engine build --quiet "${format[@]}" -t "xingye-test:$version" \
        -t xingye-test:latest -f "$work/test/Containerfile" "$work/test" >/dev/null
fi

# ---- 5. its size
bytes=$($engine image inspect --format '{{.Size}}' "xingye:$version")
say "xingye:$version and xingye:latest: $((bytes / 1000000)) MB ($bytes bytes) in $engine"

# ---- 6. the full variant
if [ "$full" = 1 ]; then
    say "building the sign-in helper with the windows in $build_dir-full"
    cmake -S "$source_dir" -B "$build_dir-full" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DXY_BUILD_TESTS=OFF -DXY_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build_dir-full" --parallel "${XY_JOBS:-4}" --target xingye-signin >/dev/null
    strip --strip-unneeded -o "$work/bin/xingye-signin" "$build_dir-full/xingye-signin"
    signin=$(linked_packages "$work/bin/xingye-signin" | tr '\n' ' ')
    # Qt's X11 platform plug-in, the virtual display, the VNC server and fonts for the page.
    full_extra=(qt6-qpa-plugins libqt6webengine6-data xvfb xauth x11vnc fonts-wqy-microhei)
    mkdir -p "$work/full"
    root_file_system "$work/full/rootfs.tar" \
        "$(echo $runtime $signin "${extra[@]}" "${full_extra[@]}" | tr ' ' ',')" \
        "${programs[@]/#/$work/bin/}" "$work/bin/xingye-signin"
    cp "$here/Containerfile" "$work/full/Containerfile"
    $engine build --quiet "${format[@]}" -t xingye:full -t "xingye:$version-full" \
        -f "$work/full/Containerfile" "$work/full" >/dev/null
    bytes=$($engine image inspect --format '{{.Size}}' xingye:full)
    say "xingye:full: $((bytes / 1000000)) MB ($bytes bytes) in $engine"
fi

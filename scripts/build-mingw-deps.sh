#!/usr/bin/env bash
# Cross-builds the Windows lane's libraries (static, x86_64 mingw-w64 with posix threads) from
# Debian source packages into one prefix, and prints that prefix's path as the only line on stdout.
#
#   scripts/build-mingw-deps.sh                 # build if needed, then print the prefix
#   scripts/build-mingw-deps.sh --print-prefix  # print it only if already built (else exit 1)
#
# The prefix lives in ${VELNOR_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velnor-mingw}, named
# after a hash of this file and of every source and host package version it uses: a second run on
# the same machine finds it and exits in about a second. The downloaded source packages stay in
# the cache, so a rebuild takes the same versions (delete $CACHE/sources to take newer ones).
# $CACHE/current-prefix holds the last finished prefix's path.
#
# Sources come only from Debian, with `apt-get source --download-only`, through a private deb-src
# list made from this machine's own apt entries for its release (no address is written here).
#
# Libraries: OpenSSL (libcrypto only, cut to the algorithms the program uses), nettle/hogweed with
# nettle's mini-gmp (so no GMP at all: GnuTLS only needs it for public-key maths, and mini-gmp
# covers that for an ECDSA P-256 certificate), libtasn1, GnuTLS, ngtcp2 with its GnuTLS helper,
# fmt and spdlog (compiled, as in the native lane), toml++ and nlohmann-json (headers of the
# host's Debian packages, the native lane's versions), zlib (Debian's libz-mingw-w64-dev, copied
# in), libpng, FreeType, HarfBuzz, GLFW 3.3, Dear ImGui (Debian's imgui sources, the native
# lane's version), libcurl over Schannel (HTTP and HTTPS only) and PortAudio (WASAPI and WMME).
# Every .pc file works with PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig and pkg-config --static.
#
# Environment: VELNOR_JOBS (make -j, default nproc), VELNOR_MINGW_PARALLEL (packages built side
# by side, default 4), VELNOR_MINGW_CACHE (cache folder).
set -euo pipefail

SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
CACHE=${VELNOR_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velnor-mingw}
JOBS=${VELNOR_JOBS:-$(nproc)}
PARALLEL=${VELNOR_MINGW_PARALLEL:-4}
HOST=x86_64-w64-mingw32
SOURCES=$CACHE/sources
APT_DIR=$CACHE/apt
LOGS=$CACHE/logs

# Build steps in launch priority (the GnuTLS chain is the longest, so it goes first), with the
# Debian source package each is built from and the steps it needs.
STEPS=(gnutls-autoreconf nettle libtasn1 gnutls ngtcp2 openssl libpng freetype harfbuzz curl portaudio glfw
  imgui fmt spdlog)
declare -A SOURCE=([gnutls-autoreconf]=gnutls28 [nettle]=nettle [libtasn1]=libtasn1-6 [gnutls]=gnutls28 [ngtcp2]=ngtcp2
  [openssl]=openssl [libpng]=libpng1.6 [freetype]=freetype [harfbuzz]=harfbuzz [curl]=curl
  [portaudio]=portaudio19 [glfw]=glfw3 [imgui]=imgui [fmt]=fmtlib [spdlog]=spdlog)
declare -A NEEDS=([gnutls]="gnutls-autoreconf nettle libtasn1" [ngtcp2]=gnutls [freetype]=libpng [harfbuzz]=freetype
  [imgui]="freetype glfw" [spdlog]=fmt)
# Host packages: the tools, and the Debian packages whose files go into the prefix as they are.
TOOLS=(g++-mingw-w64-x86-64-posix cmake ninja-build make pkg-config perl dpkg-dev xz-utils bzip2
  autoconf automake libtool autopoint)
COPIED=(libz-mingw-w64-dev libtomlplusplus-dev nlohmann-json3-dev)

say() { echo "velnor-mingw: $*" >&2; }
die() { say "$*"; exit 1; }

# ---------------------------------------------------------------- host packages
# One dpkg-query for all: a cached run should take about a second.
missing_packages() {
  local p status
  declare -A installed=()
  while read -r p status; do
    [ "$status" != "install ok installed" ] || installed[$p]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  for p in "$@"; do [ -n "${installed[$p]:-}" ] || echo "$p"; done
}

install_host_packages() {
  local need
  need=$(missing_packages "${TOOLS[@]}" "${COPIED[@]}")
  [ -n "$need" ] || return 0
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  say "installing" "$(echo $need)"
  # A machine whose package lists were never fetched needs an update first.
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $need >&2 || {
    $sudo apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $need >&2
  }
}

# ---------------------------------------------------------------- Debian sources
# The machine's own entries for its release, as deb822 deb-src stanzas. Entries for other suites
# (third-party repositories) are left out: they may have no source index.
write_source_list() {
  local release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$release" ] || die "no VERSION_CODENAME in /etc/os-release"
  {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] && awk -v rel="$release" '
        function flush(  i, n, w, keep, suites) {
          if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
            n = split(suites_field, w, /[ \t]+/); keep = ""
            for (i = 1; i <= n; i++) if (w[i] == rel || index(w[i], rel "-") == 1) keep = keep " " w[i]
            if (keep != "") { print "Types: deb-src"; print "Suites:" keep; printf "%s", body; print "" }
          }
          types = ""; suites_field = ""; enabled = ""; body = ""; field = ""
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (field != "types" && field != "suites") body = body $0 "\n"; next }
        {
          field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
          if (field == "types") types = value
          else if (field == "suites") suites_field = value
          else if (field == "enabled") { enabled = value; gsub(/[ \t]/, "", enabled) }
          else body = body $0 "\n"
        }
        END { flush() }' "$f"
    done
    # One-line entries: "deb [options] URI suite components…".
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$f" ] && awk -v rel="$release" '
        $1 != "deb" { next }
        {
          i = 2; signed = ""
          if ($2 ~ /^\[/) {
            while (i <= NF) {
              o = $i; gsub(/[][]/, "", o)
              if (o ~ /^signed-by=/) signed = substr(o, 11)
              if ($i ~ /\]$/) { i++; break }
              i++
            }
          }
          uri = $i; suite = $(i + 1); comps = ""
          if (suite != rel && index(suite, rel "-") != 1) next
          for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
          print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components:" comps
          if (signed != "") print "Signed-By: " signed
          print ""
        }' "$f"
    done
  } > "$APT_DIR/deb-src.sources.new"
  grep -q '^Types: deb-src' "$APT_DIR/deb-src.sources.new" || die "no apt entry for $release to derive deb-src from"
  mv "$APT_DIR/deb-src.sources.new" "$APT_DIR/deb-src.sources"
}

# apt with the private list only, its own index folder, and no binary package caches.
apt_options() {
  APT_OPTS=(-q -o Dir::Etc::SourceList="$APT_DIR/deb-src.sources" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  # apt downloads as _apt when run as root, and _apt cannot enter root's home.
  [ "$(id -u)" -ne 0 ] || APT_OPTS+=(-o APT::Sandbox::User=root)
}
private_apt() { apt_options; apt-get "${APT_OPTS[@]}" "$@"; }
private_apt_cache() { apt_options; apt-cache "${APT_OPTS[@]}" "$@"; }

# download_sources SRCPKG…: fetches the source packages not in the cache yet, each at the newest
# version whose files the mirror really has (an index can name a version whose files are gone).
download_sources() {
  mkdir -p "$APT_DIR/lists/partial" "$SOURCES"
  if ! compgen -G "$APT_DIR/lists/*Sources*" >/dev/null; then
    write_source_list
    say "updating the private deb-src index"
    private_apt update >>"$LOGS/download.log" 2>&1 || { tail -n 20 "$LOGS/download.log" >&2; die "apt-get update failed"; }
  fi
  say "downloading $*"
  (cd "$SOURCES" && private_apt source --download-only "$@") >>"$LOGS/download.log" 2>&1 || true
  local pkg v
  for pkg in "$@"; do
    v=$(newest_dsc "$pkg")
    if [ -n "$v" ] && dsc_complete "$pkg" "$(basename "$v" .dsc | cut -d_ -f2)"; then continue; fi
    for v in $(private_apt_cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p' | sort -u | sort_versions_desc); do
      say "$pkg: trying $v (log $LOGS/download.log)"
      (cd "$SOURCES" && private_apt source --download-only "$pkg=$v") >>"$LOGS/download.log" 2>&1 || true
      dsc_complete "$pkg" "$v" && break
    done
    [ -n "$(newest_dsc "$pkg")" ] || { tail -n 20 "$LOGS/download.log" >&2; die "no version of $pkg could be downloaded"; }
  done
}

# sort_versions_desc: Debian versions on stdin, newest first.
sort_versions_desc() {
  local vs=() v i j t
  while read -r v; do vs+=("$v"); done
  for ((i = 0; i < ${#vs[@]}; i++)); do
    for ((j = i + 1; j < ${#vs[@]}; j++)); do
      if dpkg --compare-versions "${vs[j]}" gt "${vs[i]}"; then t=${vs[i]}; vs[i]=${vs[j]}; vs[j]=$t; fi
    done
  done
  printf '%s\n' "${vs[@]}"
}

# dsc_complete SRCPKG VERSION: true if the .dsc and every file it lists are there and intact;
# otherwise removes the .dsc, so the version counts as not downloaded.
dsc_complete() {
  local dsc="$SOURCES/$1_${2#*:}.dsc"
  [ -e "$dsc" ] || return 1
  if (cd "$SOURCES" && awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $1 "  " $3 }' "$dsc" |
      sha256sum -c --quiet >/dev/null 2>&1); then
    return 0
  fi
  rm -f "$dsc"
  return 1
}

# newest_dsc SRCPKG: the newest cached .dsc of a source package (empty if none).
newest_dsc() {
  local best='' f v bv=''
  for f in "$SOURCES/$1"_*.dsc; do
    [ -e "$f" ] || continue
    v=$(basename "$f" .dsc); v=${v#"$1"_}
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$bv"; then best=$f; bv=$v; fi
  done
  echo "$best"
}

# ---------------------------------------------------------------- the prefix's name
# Sets VERSIONS (one "package version" line each) and KEY. Returns 1 if a source is not cached.
resolve_versions() {
  local step dsc v p complete=0
  VERSIONS=
  for step in "${STEPS[@]}"; do
    dsc=$(newest_dsc "${SOURCE[$step]}")
    if [ -z "$dsc" ]; then complete=1; continue; fi
    v=$(basename "$dsc" .dsc)
    VERSIONS+="${v%%_*} ${v#*_}"$'\n'
  done
  local host=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix "${COPIED[@]}")
  declare -A hv=()
  while read -r p v; do hv[$p]=$v; done < <(dpkg-query -W -f='${Package} ${Version}\n' "${host[@]}" 2>/dev/null || true)
  for p in "${host[@]}"; do VERSIONS+="$p ${hv[$p]:-missing}"$'\n'; done
  KEY=$( { cat "$SCRIPT"; printf '%s' "$VERSIONS"; } | sha256sum | cut -c1-16)
  return $complete
}

# ---------------------------------------------------------------- cross environment
setup_cross_env() {
  export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR=''
  export CC=$HOST-gcc-posix CXX=$HOST-g++-posix
  # Autotools packages: static only, headers and libraries found in the prefix.
  AUTOCONF_ARGS=(--host="$HOST" --build="$(gcc -dumpmachine)" --prefix="$PREFIX" --enable-static --disable-shared)
  TOOLCHAIN=$BUILD/toolchain.cmake
  cat > "$TOOLCHAIN" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   $CC)
set(CMAKE_CXX_COMPILER $CXX)
set(CMAKE_RC_COMPILER  $HOST-windres)
set(CMAKE_FIND_ROOT_PATH $PREFIX /usr/$HOST)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# auto_env COMMAND…: runs an autotools step with the cross tools; -O2 without -g keeps the
# libraries small.
auto_env() {
  env AR=$HOST-ar RANLIB=$HOST-ranlib STRIP=$HOST-strip WINDRES=$HOST-windres RC=$HOST-windres \
    CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" CFLAGS=-O2 CXXFLAGS=-O2 "$@"
}

# cmake_build SRCDIR [ARGS…]: configures, builds and installs a CMake package into the prefix.
cmake_build() {
  local src=$1
  shift
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" "$@"
  cmake --build "$src/_build" -j "$JOBS"
  cmake --install "$src/_build"
}

# unpack STEP: unpacks the step's cached source package with Debian's patches applied; sets SRC.
unpack() {
  local dsc
  dsc=$(newest_dsc "${SOURCE[$1]}")
  SRC=$BUILD/$1
  rm -rf "$SRC"
  dpkg-source --no-copy -x "$dsc" "$SRC" >/dev/null
}

# ---------------------------------------------------------------- packages
# Files taken from the host's Debian packages: nothing to compile.
copy_host_files() {
  mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  # zlib: the static library only; the import library would make programs need zlib1.dll.
  cp /usr/$HOST/include/zlib.h /usr/$HOST/include/zconf.h "$PREFIX/include/"
  cp /usr/$HOST/lib/libz.a "$PREFIX/lib/"
  cp -r /usr/include/toml++ /usr/include/nlohmann "$PREFIX/include/"
  local zv tv nv
  zv=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev); zv=${zv%%+*}
  tv=$(dpkg-query -W -f='${Version}' libtomlplusplus-dev); tv=${tv%%+*}
  nv=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev); nv=${nv%%-*}
  write_pc zlib "zlib compression library" "$zv" "-L\${libdir} -lz"
  write_pc tomlplusplus "TOML config parser (header-only)" "$tv" ""
  write_pc nlohmann_json "JSON for Modern C++ (header-only)" "$nv" ""
}

# write_pc NAME DESCRIPTION VERSION LIBS [EXTRA LINES]
write_pc() {
  cat > "$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $3
Libs: $4
Cflags: -I\${includedir}
${5:-}
EOF
}

build_openssl() {
  unpack openssl
  cd "$SRC"
  # libcrypto only, with what the program uses (X25519, Ed25519, ChaCha20-Poly1305, BLAKE2s, HMAC,
  # SHA-256, and the RNG, whose default DRBG is AES-CTR): the other algorithms are cut to save
  # build time. no-autoload-config: never read an openssl.cnf from a path baked in here.
  ./Configure mingw64 --cross-compile-prefix=$HOST- CC=gcc-posix CXX=g++-posix \
    --prefix="$PREFIX" --libdir=lib --openssldir="$PREFIX/ssl" \
    no-shared no-module no-tests no-autoload-config no-engine no-legacy no-dso no-ui-console \
    no-aria no-bf no-camellia no-cast no-cmac no-cms no-comp no-ct no-des no-dh no-dsa no-ec2m no-gost \
    no-idea no-md4 no-mdc2 no-ocb no-ocsp no-rc2 no-rc4 no-rc5 no-rmd160 no-scrypt no-seed no-siphash \
    no-siv no-sm2 no-sm3 no-sm4 no-srp no-ts no-whirlpool no-cmp no-rfc3779 no-async
  make -j"$JOBS" build_generated
  # Not the libcrypto.pc target: it depends on libssl and the apps' library too.
  make -j"$JOBS" libcrypto.a
  install -d "$PREFIX/include/openssl"
  install -m644 include/openssl/*.h "$PREFIX/include/openssl/"
  install -m644 libcrypto.a "$PREFIX/lib/"
  local v
  v=$(sed -n 's/^VERSION=//p' Makefile)
  write_pc libcrypto "OpenSSL cryptography library (libcrypto only)" "$v" "-L\${libdir} -lcrypto" \
    "Libs.private: $(sed -n 's/^CNF_EX_LIBS=//p' Makefile)"
}

build_nettle() {
  unpack nettle
  cd "$SRC"
  # mini-gmp in place of GMP. --enable-fat: AES-NI, SHA-NI and the like chosen at run time.
  auto_env ./configure "${AUTOCONF_ARGS[@]}" --enable-mini-gmp --enable-fat --disable-documentation \
    --disable-openssl
  make -j"$JOBS" libnettle.a libhogweed.a  # not the tools, examples and tests
  make install-headers install-static install-pkgconfig
}

build_libtasn1() {
  unpack libtasn1
  cd "$SRC"
  auto_env ./configure "${AUTOCONF_ARGS[@]}" --disable-doc --disable-valgrind-tests
  make -j"$JOBS" -C lib
  make -C lib install
}

# Debian's patches change gnulib's build files: regenerate, as Debian does (no gtk-doc needed).
# A step of its own, as it needs no other package: it runs while nettle and libtasn1 build.
build_gnutls-autoreconf() {
  unpack gnutls
  cd "$SRC"
  GTKDOCIZE=true autoreconf -fi
  KEEP_SRC=1
}

build_gnutls() {
  # A resumed run may have lost the tree the step before made.
  [ -x "$BUILD/gnutls/configure" ] || build_gnutls-autoreconf
  SRC=$BUILD/gnutls
  cd "$SRC"
  # No hardware acceleration: nettle's fat build already picks AES-NI and the like at run time.
  auto_env ./configure "${AUTOCONF_ARGS[@]}" --with-nettle-mini \
    --with-included-unistring --without-p11-kit --without-idn --without-tpm --without-tpm2 \
    --without-zlib --without-brotli --without-zstd --disable-tools --disable-doc --disable-tests \
    --disable-full-test-suite --disable-guile --disable-cxx --disable-nls --disable-libdane \
    --disable-valgrind-tests --enable-threads=windows \
    --disable-srp-authentication --disable-anon-authentication --disable-gost --disable-heartbeat-support \
    --disable-dtls-srtp-support --disable-ocsp --disable-hardware-acceleration --disable-gcc-warnings
  # The library only: gl/ and lib/. The top level would also build src/gl for the tools.
  # WIN32_LEAN_AND_MEAN (at make time, so configure's checks see what they always saw): the full
  # <windows.h> is a fifth of each file's compile time. A declaration it would have brought
  # becomes an error, never a silent implicit one.
  local cppflags="-I$PREFIX/include -DWIN32_LEAN_AND_MEAN -Werror=implicit-function-declaration"
  make -j"$JOBS" -C gl CPPFLAGS="$cppflags"
  make -j"$JOBS" -C lib CPPFLAGS="$cppflags"
  make -C lib install
  # gnutls.h declares its data symbols (gnutls_free, …) dllimport on Windows, which a static
  # link cannot satisfy: this prefix has no DLL.
  sed -i 's|^#if !defined(GNUTLS_INTERNAL_BUILD) && defined(_WIN32)$|#if 0 /* static library: nothing to import */|' \
    "$PREFIX/include/gnutls/gnutls.h"
  grep -q '^#if 0 /\* static library' "$PREFIX/include/gnutls/gnutls.h"
}

build_ngtcp2() {
  unpack ngtcp2
  cmake_build "$SRC" -DENABLE_STATIC_LIB=ON -DENABLE_SHARED_LIB=OFF -DENABLE_GNUTLS=ON -DENABLE_OPENSSL=OFF
  # The static libraries install as lib*_static.a while the .pc files say -lngtcp2, and the
  # headers declare dllimport unless NGTCP2_STATICLIB is defined.
  mv "$PREFIX/lib/libngtcp2_static.a" "$PREFIX/lib/libngtcp2.a"
  mv "$PREFIX/lib/libngtcp2_crypto_gnutls_static.a" "$PREFIX/lib/libngtcp2_crypto_gnutls.a"
  sed -i 's/^Cflags: .*/& -DNGTCP2_STATICLIB/; $a Libs.private: -lws2_32' "$PREFIX/lib/pkgconfig/libngtcp2.pc"
  sed -i 's/^Cflags: .*/& -DNGTCP2_STATICLIB/; $a Requires.private: libngtcp2 gnutls' \
    "$PREFIX/lib/pkgconfig/libngtcp2_crypto_gnutls.pc"
}

build_fmt() {
  unpack fmt
  cmake_build "$SRC" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
}

build_spdlog() {
  unpack spdlog
  # Debian removed spdlog's bundled fmt: it uses the fmt built above.
  cmake_build "$SRC" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF \
    -DSPDLOG_BUILD_BENCH=OFF -DSPDLOG_BUILD_SHARED=OFF -DSPDLOG_INSTALL=ON
}

build_libpng() {
  unpack libpng
  cmake_build "$SRC" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DSKIP_INSTALL_EXECUTABLES=ON
}

build_freetype() {
  unpack freetype
  cmake_build "$SRC" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_HARFBUZZ=ON
}

build_harfbuzz() {
  unpack harfbuzz
  cmake_build "$SRC" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DBUILD_TESTING=OFF
  # HarfBuzz 6.0.0's CMake export names its include folder "/harfbuzz".
  sed -i 's|INTERFACE_INCLUDE_DIRECTORIES "/harfbuzz"|INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include/harfbuzz"|' \
    "$PREFIX/lib/cmake/harfbuzz/harfbuzzConfig.cmake"
}

build_glfw() {
  unpack glfw
  cmake_build "$SRC" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF -DGLFW_INSTALL=ON
}

build_imgui() {
  unpack imgui
  cd "$SRC"
  # Debian ships Dear ImGui as sources with a Linux Makefile: compile the files that make sense
  # on Windows, with ImGui's bundled stb.
  local srcs=(imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp
    misc/cpp/imgui_stdlib.cpp misc/freetype/imgui_freetype.cpp backends/imgui_impl_glfw.cpp
    backends/imgui_impl_opengl3.cpp backends/imgui_impl_opengl2.cpp backends/imgui_impl_win32.cpp)
  mkdir -p _build
  printf '%s\n' "${srcs[@]}" | xargs -P "$JOBS" -I{} sh -c \
    '"$0" -O2 -std=c++17 -I. -I"$1/include" -I"$1/include/freetype2" -c "{}" -o "_build/$(basename "{}" .cpp).o"' \
    "$CXX" "$PREFIX"
  $HOST-ar rcs _build/libimgui.a _build/*.o
  install -D -m644 _build/libimgui.a "$PREFIX/lib/libimgui.a"
  install -d "$PREFIX/include/imgui/backends"
  install -m644 ./*.h misc/cpp/imgui_stdlib.h misc/freetype/imgui_freetype.h "$PREFIX/include/imgui/"
  install -m644 backends/imgui_impl_glfw.h backends/imgui_impl_opengl3.h backends/imgui_impl_opengl3_loader.h \
    backends/imgui_impl_opengl2.h backends/imgui_impl_win32.h "$PREFIX/include/imgui/backends/"
  local v
  v=$(basename "$(newest_dsc imgui)" .dsc); v=${v#imgui_}
  cat > "$PREFIX/lib/pkgconfig/imgui.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui (Debian source package imgui $v), static
Version: ${v%%+*}
Requires.private: freetype2 glfw3
Libs: -L\${libdir} -limgui
Libs.private: -lopengl32 -lgdi32 -limm32 -ldwmapi
Cflags: -I\${includedir}
EOF
}

build_curl() {
  unpack curl
  # Windows' own TLS (Schannel, SSPI) and HTTP(S) only: no OpenSSL, no other protocols. A unity
  # build and no compiler-flag probes more than halve its time.
  cmake_build "$SRC" -DCMAKE_UNITY_BUILD=ON -DPICKY_COMPILER=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_WINDOWS_SSPI=ON -DCURL_ZLIB=ON \
    -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
  # CMake writes the compiler's own libraries and zlib's full path into libcurl.pc, and leaves
  # out CURL_STATICLIB, without which curl.h declares dllimport.
  sed -i -e 's|^Libs: .*|Libs: -L${libdir} -lcurl|' \
    -e 's|^Libs.private: .*|Libs.private: -lws2_32 -lcrypt32 -lbcrypt -ladvapi32 -lshell32 -luser32 -lwinmm -lpthread\nRequires.private: zlib|' \
    -e 's|^Cflags: .*|& -DCURL_STATICLIB|' "$PREFIX/lib/pkgconfig/libcurl.pc"
}

build_portaudio() {
  unpack portaudio
  cd "$SRC"
  # PortAudio 19.6.0 includes the WASAPI headers only for MSVC and otherwise its own copies, which
  # do not fit mingw-w64 10: use mingw-w64's own headers (names are case-sensitive here).
  sed -i -e 's|^#if defined(_MSC_VER) && (_MSC_VER >= 1400)$|#if (defined(_MSC_VER) \&\& (_MSC_VER >= 1400)) \|\| defined(__MINGW64_VERSION_MAJOR)|' \
    -e 's|#include <Avrt.h>|#include <avrt.h>|; s|#include <Audioclient.h>|#include <audioclient.h>|' \
    -e '0,/#include <functiondiscoverykeys.h>/s||#include <functiondiscoverykeys_devpkey.h>|' \
    src/hostapi/wasapi/pa_win_wasapi.c
  grep -q 'defined(__MINGW64_VERSION_MAJOR)' src/hostapi/wasapi/pa_win_wasapi.c
  rm -r src/hostapi/wasapi/mingw-include
  auto_env ./configure "${AUTOCONF_ARGS[@]}" --with-winapi=wmme,wasapi
  make -j"$JOBS" lib/libportaudio.la  # not the test and example programs
  make install
}

# ---------------------------------------------------------------- driver
# run_step STEP: one package, in a subshell, with its output in its log.
# The last log line is the CPU time (user and system) of the step's commands, which says more
# than wall time about what a machine with fewer cores takes.
run_step() {
  (
    set -euo pipefail
    cd "$BUILD"
    KEEP_SRC=
    "build_$1"
    [ -n "$KEEP_SRC" ] || rm -rf "${SRC:?}"
    times  # not in a pipeline: a subshell would count no children
  ) > "$LOGS/$1.log" 2>&1
}

# Starts every step whose needs are met, up to PARALLEL at once, and reports each as it ends.
build_all() {
  declare -A state=() started=() step_of=()
  local step dep ready running=0 failed=() pid rc secs v cpu
  for step in "${STEPS[@]}"; do
    if [ -e "$PREFIX/.stamps/$step" ]; then state[$step]=built; else state[$step]=todo; fi
  done
  while :; do
    if [ ${#failed[@]} -eq 0 ]; then
      for step in "${STEPS[@]}"; do
        [ "${state[$step]}" = todo ] && [ "$running" -lt "$PARALLEL" ] || continue
        ready=1
        for dep in ${NEEDS[$step]:-}; do [ "${state[$dep]}" = built ] || ready=0; done
        [ "$ready" = 1 ] || continue
        run_step "$step" &
        step_of[$!]=$step; started[$step]=$SECONDS; state[$step]=running; running=$((running + 1))
      done
    fi
    [ "$running" -gt 0 ] || break
    if wait -n -p pid; then rc=0; else rc=$?; fi
    step=${step_of[$pid]}; running=$((running - 1)); secs=$((SECONDS - started[$step]))
    v=$(basename "$(newest_dsc "${SOURCE[$step]}")" .dsc)
    if [ "$rc" -eq 0 ]; then
      state[$step]=built
      cpu=$(tail -n 1 "$LOGS/$step.log" | awk -F '[ms ]+' '{ printf "%.0f", $1 * 60 + $2 + $3 * 60 + $4 }')
      echo "$v ${secs}s cpu ${cpu}s" > "$PREFIX/.stamps/$step"
      printf 'velnor-mingw: %-17s %-38s %4d s (cpu %4d s)\n' "$step" "$v" "$secs" "$cpu" >&2
    else
      state[$step]=failed; failed+=("$step")
      say "$step ($v) FAILED after ${secs} s; the end of $LOGS/$step.log:"
      tail -n 30 "$LOGS/$step.log" >&2
    fi
  done
  [ ${#failed[@]} -eq 0 ] || die "failed: ${failed[*]} (finished packages are kept; run again to resume)"
  for step in "${STEPS[@]}"; do
    [ "${state[$step]}" = built ] || die "$step never started: a step needs an unknown one"
  done
}

main() {
  local print_only=0
  case "${1:-}" in
    --print-prefix) print_only=1 ;;
    "") ;;
    *) die "usage: $0 [--print-prefix]" ;;
  esac
  mkdir -p "$CACHE"
  if [ "$print_only" = 1 ]; then
    resolve_versions || die "not built: source packages missing from $SOURCES"
    PREFIX=$CACHE/prefix-$KEY
    [ -e "$PREFIX/.complete" ] || die "not built: $PREFIX"
    echo "$PREFIX"
    return
  fi

  # One build at a time per cache (two clones may share it).
  mkdir -p "$LOGS"
  exec 9>"$CACHE/lock"
  flock 9
  local start=$SECONDS
  install_host_packages
  if ! resolve_versions; then
    local step
    declare -A missing=()
    for step in "${STEPS[@]}"; do [ -n "$(newest_dsc "${SOURCE[$step]}")" ] || missing[${SOURCE[$step]}]=1; done
    download_sources "${!missing[@]}"
    resolve_versions || die "apt-get source did not fetch every package"
  fi
  PREFIX=$CACHE/prefix-$KEY
  if [ ! -e "$PREFIX/.complete" ]; then
    say "building into $PREFIX (logs in $CACHE/logs)"
    BUILD=$CACHE/build-$KEY
    mkdir -p "$PREFIX/.stamps" "$BUILD"
    setup_cross_env
    copy_host_files
    build_all
    # Some packages add -g to their own flags: keep the prefix small.
    find "$PREFIX/lib" -name '*.a' -exec $HOST-strip --strip-debug {} +
    printf '%s' "$VERSIONS" > "$PREFIX/versions.txt"
    rm -rf "$BUILD"
    say "built in $((SECONDS - start)) s, $(du -sh "$PREFIX" | cut -f1)"
  fi
  touch "$PREFIX/.complete"  # marks it finished, and used now
  # Other prefixes are from other versions of this script or of the packages: keep those another
  # clone used this week.
  local old
  for old in "$CACHE"/prefix-* "$CACHE"/build-*; do
    case $old in "$PREFIX" | "$CACHE/build-$KEY" | "$CACHE/prefix-*" | "$CACHE/build-*") continue ;; esac
    [ -n "$(find "$old" -maxdepth 1 -name .complete -mtime -7)" ] || rm -rf "$old"
  done
  echo "$PREFIX" > "$CACHE/current-prefix"
  echo "$PREFIX"
}

main "$@"; exit  # one line: bash reads a script while running it, and an edit must not be read

#!/usr/bin/env bash
# Shared pieces of scripts/run, scripts/test and scripts/bench.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

PACKAGES=(cmake g++ make pkg-config ccache git libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev libqt6sql6-sqlite
          libqt6sql6-psql libxlsxwriter-dev libsqlite3-dev libminizip-dev libsodium-dev postgresql fonts-dejavu-core
          unzip qt6-qpa-plugins)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "All build packages are present"
        return
    fi
    say "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build <dir> <build type> [cmake options...]
# Builds every target, or only $BUILD_TARGET when it is set.
build() {
    local dir="$1" type="$2"
    shift 2
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
    say "Configuring $type build in $dir"
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" \
          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    say "Building ${BUILD_TARGET:-everything} ($(nproc) jobs)"
    cmake --build "$dir" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}

PG_BIN=""
PG_DIR=""
PG_PORT=""

free_port() {
    python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

# Starts a throwaway PostgreSQL cluster on 127.0.0.1 and exports SCHOOL_TEST_PG_*.
pg_start() {
    PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
    if [ -z "$PG_BIN" ]; then echo "PostgreSQL server binaries not found" >&2; return 1; fi
    PG_DIR="$(mktemp -d /tmp/school-pg.XXXXXX)"
    PG_PORT="$(free_port)"
    mkdir -p "$PG_DIR/data" "$PG_DIR/sock"
    local run=()
    if [ "$(id -u)" = 0 ]; then
        chown -R postgres:postgres "$PG_DIR"
        run=(su postgres -s /bin/sh -c)
    else
        run=(sh -c)
    fi
    say "Starting a throwaway PostgreSQL on 127.0.0.1:$PG_PORT ($PG_DIR)"
    "${run[@]}" "'$PG_BIN/initdb' -D '$PG_DIR/data' -U postgres -A trust -E UTF8 --locale=C.UTF-8 >'$PG_DIR/initdb.log' 2>&1"
    "${run[@]}" "'$PG_BIN/pg_ctl' -D '$PG_DIR/data' -l '$PG_DIR/server.log' -w -o \"-p $PG_PORT -k '$PG_DIR/sock' -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start >/dev/null"
    export SCHOOL_TEST_PG_HOST=127.0.0.1 SCHOOL_TEST_PG_PORT="$PG_PORT" \
           SCHOOL_TEST_PG_USER=postgres SCHOOL_TEST_PG_DB=postgres
}

pg_stop() {
    [ -n "$PG_DIR" ] || return 0
    say "Stopping the throwaway PostgreSQL"
    if [ "$(id -u)" = 0 ]; then
        su postgres -s /bin/sh -c "'$PG_BIN/pg_ctl' -D '$PG_DIR/data' -m fast -w stop" >/dev/null 2>&1 || true
    else
        "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PG_DIR"
    PG_DIR=""
}

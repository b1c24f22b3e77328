#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster: initdb into a temporary directory, a Unix
# socket in that directory and no TCP port, so it never meets another cluster. Exports
# LINGROVE_TEST_PG for the integration tests, which create a database of their own in it.
# The cluster is always stopped and removed. When no cluster can be started, the command is
# skipped with a visible message and the script succeeds.
#
#   tests/support/with-postgres.sh ctest -L integration
set -uo pipefail

skip() {
  echo "with-postgres: SKIPPED the PostgreSQL run: $*" >&2
  exit 0
}

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] && [ -x "$bindir/pg_ctl" ] || skip "no PostgreSQL server installed (Debian package postgresql)"
command -v createdb >/dev/null || [ -x "$bindir/createdb" ] || skip "no createdb (Debian package postgresql-client)"

# initdb refuses to run as root: the cluster then belongs to the postgres system user.
as=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || skip "running as root and there is no postgres user to own the cluster"
  as=(runuser -u postgres --)
fi

dir="$(mktemp -d /tmp/lingrove-pg.XXXXXX)" || skip "cannot make a temporary directory"
chmod 755 "$dir"
[ ${#as[@]} -eq 0 ] || chown postgres: "$dir"
cleanup() {
  "${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Trust on the socket only: the socket lives in a directory nobody else writes to, and the
# cluster is gone when the command ends.
"${as[@]}" "$bindir/initdb" -D "$dir/data" -U lingrove --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; skip "initdb failed"; }
"${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
  -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=200" start >/dev/null 2>&1 ||
  { cat "$dir/server.log" >&2; skip "the server did not start"; }

export PATH="$bindir:$PATH"
export PGHOST="$dir" PGUSER=lingrove
export LINGROVE_TEST_PG="postgresql://lingrove@localhost/postgres?host=$dir"
echo "with-postgres: PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') at $dir" >&2
"$@"

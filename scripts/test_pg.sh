#!/usr/bin/env bash
# A PostgreSQL cluster of the test run's own: a fresh data folder under a
# temporary directory, owned by a non-root user, listening on a loop-back
# port and on a socket in that folder, stopped and removed by pg_stop.
# Source it, then:  pg_start  (exports KESTREL_TEST_PG)  ...  pg_stop
# It never touches a cluster of the machine.

pg_bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return 0; }
  done
  command -v initdb >/dev/null 2>&1 && { dirname "$(command -v initdb)"; return 0; }
  return 1
}

# Runs a command as the cluster's owner.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$PG_OWNER" -- "$@"
  else
    "$@"
  fi
}

pg_free_port() {
  local port
  for port in $(seq 55432 55531); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}

pg_start() {
  local bin
  bin=$(pg_bindir) || { echo "pg_start: no PostgreSQL server programs (initdb) found" >&2; return 1; }
  # Known from here on, so that pg_stop can clean up after a start that failed.
  PG_BIN=$bin
  PG_OWNER=$(id -un)
  [ "$(id -u)" -eq 0 ] && PG_OWNER=nobody
  PG_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-pg.XXXXXX")
  chmod 755 "$PG_ROOT"
  PG_PORT=$(pg_free_port) || { echo "pg_start: no free loop-back port" >&2; return 1; }
  PG_USER=kestrel_test
  PG_PASSWORD=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  (umask 077 && printf '%s\n' "$PG_PASSWORD" > "$PG_ROOT/pwfile")
  mkdir -p "$PG_ROOT/data" "$PG_ROOT/run"
  if [ "$(id -u)" -eq 0 ]; then chown -R "$PG_OWNER" "$PG_ROOT"; fi
  # The test user logs in with a password over the loop-back port; the socket
  # also takes the peer login of the operating-system user running the tests.
  local locale ok=
  for locale in C.UTF-8 C; do
    if pg_as_owner "$bin/initdb" -D "$PG_ROOT/data" -U "$PG_USER" --pwfile="$PG_ROOT/pwfile" \
         --auth-host=scram-sha-256 --auth-local=peer -E UTF8 --locale="$locale" >>"$PG_ROOT/initdb.log" 2>&1; then
      ok=1; break
    fi
    # A failed attempt leaves files behind that the next one would refuse.
    find "$PG_ROOT/data" -mindepth 1 -delete
  done
  [ -n "$ok" ] || { cat "$PG_ROOT/initdb.log" >&2; return 1; }
  rm -f "$PG_ROOT/pwfile"
  # Peer logins map the operating-system user running the tests to a role of its name.
  local me
  me=$(id -un)
  echo "local all all peer map=tests" > "$PG_ROOT/data/pg_hba.conf.new"
  echo "host all all 127.0.0.1/32 scram-sha-256" >> "$PG_ROOT/data/pg_hba.conf.new"
  echo "host all all ::1/128 scram-sha-256" >> "$PG_ROOT/data/pg_hba.conf.new"
  echo "tests $me $me" > "$PG_ROOT/data/pg_ident.conf"
  echo "tests $PG_OWNER $PG_USER" >> "$PG_ROOT/data/pg_ident.conf"
  mv "$PG_ROOT/data/pg_hba.conf.new" "$PG_ROOT/data/pg_hba.conf"
  [ "$(id -u)" -eq 0 ] && chown "$PG_OWNER" "$PG_ROOT/data/pg_hba.conf" "$PG_ROOT/data/pg_ident.conf"
  pg_as_owner "$bin/pg_ctl" -D "$PG_ROOT/data" -l "$PG_ROOT/server.log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -c unix_socket_directories=$PG_ROOT/run -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$PG_ROOT/server.log" >&2; return 1; }
  # A login role for the operating-system user, for the peer-login tests.
  if [ "$me" != "$PG_USER" ]; then
    PGPASSWORD=$PG_PASSWORD "$bin/psql" -q -h 127.0.0.1 -p "$PG_PORT" -U "$PG_USER" -d postgres \
      -c "CREATE ROLE \"$me\" LOGIN CREATEDB" >/dev/null
  fi
  export KESTREL_TEST_PG="Provider=postgresql;Data Source=127.0.0.1:$PG_PORT;User ID=$PG_USER;Password=$PG_PASSWORD;Initial Catalog="
  export KESTREL_TEST_PG_SOCKET="$PG_ROOT/run:$PG_PORT"
  echo "PostgreSQL test cluster on 127.0.0.1:$PG_PORT (data in $PG_ROOT)"
}

pg_stop() {
  [ -n "${PG_ROOT:-}" ] && [ -d "$PG_ROOT" ] || return 0
  pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_ROOT/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$PG_ROOT"
  PG_ROOT=
}

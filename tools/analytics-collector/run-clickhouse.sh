#!/usr/bin/env bash
# Runs a ClickHouse server as a plain process on loopback, for the collector's tests and
# benchmark and for trying the collector's ClickHouse store by hand:
#   run-clickhouse.sh HTTP_PORT TCP_PORT DIR
# DIR receives the configuration, the data and the logs; no system configuration is read or
# written. It runs in the foreground until it gets SIGTERM.
set -euo pipefail
die() { echo "run-clickhouse.sh: $*" >&2; exit 2; }
[ $# -eq 3 ] || die "usage: run-clickhouse.sh HTTP_PORT TCP_PORT DIR"
SERVER=$(command -v clickhouse-server || true)
[ -n "$SERVER" ] || { [ -x /usr/sbin/clickhouse-server ] && SERVER=/usr/sbin/clickhouse-server; } ||
  die "clickhouse-server is not installed; run ./setup"
for p in "$1" "$2"; do
  [[ "$p" =~ ^[0-9]+$ ]] && [ "$p" -ge 1 ] && [ "$p" -le 65535 ] || die "ports must be numbers from 1 to 65535"
done
mkdir -p -- "$3/data" "$3/tmp" "$3/logs"
dir=$(readlink -f -- "$3")
case "$dir" in *[\<\>\&\"\']* | *[[:cntrl:]]* | *[[:space:]]*) die "folder $dir holds characters this script does not put in a configuration" ;; esac

cat >"$dir/users.xml" <<XML
<yandex>
  <profiles><default><max_memory_usage>2000000000</max_memory_usage></default></profiles>
  <users><default><password></password><networks><ip>127.0.0.1</ip><ip>::1</ip></networks>
    <profile>default</profile><quota>default</quota></default></users>
  <quotas><default></default></quotas>
</yandex>
XML
cat >"$dir/config.xml" <<XML
<yandex>
  <logger><level>warning</level><log>$dir/logs/server.log</log><errorlog>$dir/logs/error.log</errorlog>
    <console>0</console></logger>
  <http_port>$1</http_port>
  <tcp_port>$2</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <path>$dir/data/</path>
  <tmp_path>$dir/tmp/</tmp_path>
  <users_config>$dir/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <mark_cache_size>268435456</mark_cache_size>
  <max_concurrent_queries>50</max_concurrent_queries>
</yandex>
XML
exec "$SERVER" --config-file="$dir/config.xml"

#!/usr/bin/env bash
# Serves a publisher tree through nginx with the protocol of publisher-server:
#   run-nginx.sh ROOT1 ROOT2 PORT PREFIXDIR
# ROOT1 is searched before ROOT2 (for example assets/publisher and build/publisher),
# PORT is a loopback port, PREFIXDIR receives the generated configuration, pid,
# logs and temp files. nginx runs in the foreground until it gets SIGTERM or SIGQUIT;
# no system configuration is read or written.
set -euo pipefail

die() { echo "run-nginx.sh: $*" >&2; exit 2; }

[ $# -eq 4 ] || die "usage: run-nginx.sh ROOT1 ROOT2 PORT PREFIXDIR"
here=$(cd "$(dirname "$0")" && pwd)

NGINX=$(command -v nginx || true)
[ -n "$NGINX" ] || { [ -x /usr/sbin/nginx ] && NGINX=/usr/sbin/nginx; } ||
  die "nginx is not installed (expected /usr/sbin/nginx); run ./setup"

# Paths end up inside the configuration (through sed): refuse anything that could change its meaning.
plain_path() {
  case "$1" in
    *[\"\\\$\{\}\;\'\`\|\&]* | *[[:cntrl:]]* | *[[:space:]]*) return 1 ;;
  esac
}
resolve_root() {
  [ -d "$1" ] || die "root $1 is not a folder"
  local r
  r=$(readlink -f -- "$1")
  plain_path "$r" || die "root $r holds characters this script does not put in a configuration"
  printf '%s' "$r"
}
root1=$(resolve_root "$1")
root2=$(resolve_root "$2")
port=$3
[[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || die "port must be a number from 1 to 65535"
mkdir -p -- "$4/tmp"
prefix=$(readlink -f -- "$4")
plain_path "$prefix" || die "prefix $prefix holds characters this script does not put in a configuration"

# The groups file of the first root that has one, as publisher-server picks it.
groups=""
for r in "$root1" "$root2"; do
  if [ -f "$r/CrossPromotion/groups.txt" ]; then groups="$r/CrossPromotion/groups.txt"; break; fi
done
: > "$prefix/groups.map"
: > "$prefix/switches.map"
if [ -n "$groups" ]; then
  awk -v groups_map="$prefix/groups.map" -v switches_map="$prefix/switches.map" -v file="$groups" '
    function plain(f) { return f ~ /^[A-Za-z0-9._-]+$/ }
    {
      line = $0
      sub(/#.*/, "", line)
      n = split(line, f, /[ \t]+/)
      # split keeps an empty first field when the line starts with blanks
      k = 0
      for (i = 1; i <= n; i++) if (f[i] != "") g[++k] = f[i]
      if (k == 0) next
      if (k != 3 || !plain(g[1]) || !plain(g[2]) || !plain(g[3])) {
        printf "run-nginx.sh: %s:%d: expected \"package group switch\"; skipped\n", file, NR > "/dev/stderr"
        next
      }
      if (g[1] in seen) {
        printf "run-nginx.sh: %s:%d: package %s listed again; the first line wins\n", file, NR, g[1] > "/dev/stderr"
        next
      }
      seen[g[1]] = 1
      printf "\"%s\" \"%s\";\n", g[1], g[2] > groups_map
      printf "\"%s\" \"%s\";\n", g[1], g[3] > switches_map
    }' "$groups"
else
  echo "run-nginx.sh: no CrossPromotion/groups.txt in either root; every package is unknown" >&2
fi

user_line=""
# Workers of a root master would run as "nobody", who may not read the tree.
[ "$(id -u)" -eq 0 ] && user_line="user $(id -un) $(id -gn);"

sed -e "s|@ROOT1@|$root1|g" -e "s|@ROOT2@|$root2|g" -e "s|@PORT@|$port|g" \
    -e "s|@PREFIX@|$prefix|g" -e "s|@USER@|$user_line|g" \
    "$here/publisher.conf.in" > "$prefix/nginx.conf"

exec "$NGINX" -p "$prefix" -e "$prefix/error.log" -c "$prefix/nginx.conf"

#!/usr/bin/env bash
# A print server of the tests' own: cupsd with its configuration, spool, logs and socket in one
# fresh folder of the system's temporary folder, and two printers:
#   Korvelan_Test      the default, on Letter paper; the cups-pdf back end writes each job as a
#                      PDF into FOLDER/out (run as root, which cups-pdf needs), otherwise a raw
#                      queue whose back end turns the PostScript it receives into a PDF there
#   Korvelan_Refusing  a printer that does not accept jobs
# Output files are named "<title>-job_<id>.pdf"; FOLDER/driver says which back end is used.
# The temporary folder rather than the build folder: when the tests run as root the print
# filters run as the print system's user, who must reach the spool (a build below a home folder
# is often closed to others), and the socket's path stays short.
#
#   cupsd.sh start POINTER  starts a server and writes its folder into the file POINTER (the
#                           socket is FOLDER/cups.sock)
#   cupsd.sh stop POINTER   stops the server POINTER names and removes its folder and what it
#                           put elsewhere
set -euo pipefail

action=${1:?start or stop}
pointer=${2:?pointer file}

stop_server() {
  local folder=$1
  local pidfile=$folder/cupsd.pid
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$folder/"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  if [ "$(id -u)" -eq 0 ]; then rm -f "$(instance_conf_of "$folder")"; fi
  # Only a folder that this script set up is removed.
  if [ -f "$folder/etc/cupsd.conf" ]; then rm -rf "$folder"; fi
}

# cups-pdf reads its settings from the system's configuration folder only, one file per back end
# instance; the instance is named after the server's folder so that several servers coexist.
instance_of() { echo "korvelan-test-$(printf '%s' "$1" | md5sum | cut -c1-12)"; }
instance_conf_of() { echo "/etc/cups/cups-pdf-$(instance_of "$1").conf"; }

if [ -s "$pointer" ]; then
  stop_server "$(cat "$pointer")"
  rm -f "$pointer"
fi
if [ "$action" = stop ]; then exit 0; fi
[ "$action" = start ] || { echo "usage: $0 start|stop POINTER" >&2; exit 2; }

folder=$(mktemp -d -t korvelan-print-XXXXXX)
echo "$folder" >"$pointer"
socket=$folder/cups.sock
pidfile=$folder/cupsd.pid
instance=$(instance_of "$folder")
instance_conf=$(instance_conf_of "$folder")
mkdir -p "$folder"/{etc/ppd,bin/backend,spool/tmp,run,cache,log,out}
# Filters run as the print system's user when the server runs as root: they must reach the spool.
chmod 755 "$folder"
chmod 1777 "$folder/out"

for part in filter daemon cgi-bin monitor notifier driver; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$folder/bin/$part"
done

if [ "$(id -u)" -eq 0 ]; then
  as_root=1
  run_as=""
  ln -s /usr/lib/cups/backend/cups-pdf "$folder/bin/backend/cups-pdf"
  cat >"$instance_conf" <<EOF
Out $folder/out
AnonDirName $folder/out
Spool $folder/spool/cups-pdf
Grp root
Label 1
Log $folder/log
LogType 1
EOF
else
  as_root=0
  run_as="User $(id -un)
Group $(id -gn)"
fi
cat >"$folder/bin/backend/keep" <<'EOF'
#!/bin/sh
# Keeps each job's document as a PDF in the folder the device address names.
if [ $# -eq 0 ]; then
  echo 'direct keep "Unknown" "Document keeper"'
  exit 0
fi
out=${DEVICE_URI#keep:}
name="$out/$(printf '%s' "$3" | tr -c 'A-Za-z0-9\n' '_')-job_$1.pdf"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$name.ps" &&
  ps2pdf "$name.ps" "$name.part" && mv "$name.part" "$name" && rm -f "$name.ps"
EOF
chmod 755 "$folder/bin/backend/keep"

cat >"$folder/etc/cups-files.conf" <<EOF
$run_as
SystemGroup $(id -gn)
ServerRoot $folder/etc
ServerBin $folder/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $folder/spool
TempDir $folder/spool/tmp
StateDir $folder/run
CacheDir $folder/cache
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
FileDevice No
EOF
cat >"$folder/etc/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

setsid /usr/sbin/cupsd -f -c "$folder/etc/cupsd.conf" -s "$folder/etc/cups-files.conf" \
  </dev/null >"$folder/log/cupsd.out" 2>&1 &
echo $! >"$pidfile"

for _ in $(seq 200); do
  if [ -S "$socket" ] && lpstat -h "$socket" -r >/dev/null 2>&1; then break; fi
  if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
    echo "cupsd did not start:" >&2
    cat "$folder/log/cupsd.out" "$folder/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
lpstat -h "$socket" -r

if [ "$as_root" -eq 1 ]; then
  lpadmin -h "$socket" -p Korvelan_Test -E -v "cups-pdf:/$instance" \
    -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -D "Korvelan test printer" -o PageSize=Letter
  echo cups-pdf >"$folder/driver"
else
  lpadmin -h "$socket" -p Korvelan_Test -E -v "keep:$folder/out" -D "Korvelan test printer"
  echo keep >"$folder/driver"
fi
lpadmin -h "$socket" -p Korvelan_Refusing -E -v "keep:$folder/out" -D "Refusing printer"
cupsreject -h "$socket" -r "closed for the test" Korvelan_Refusing
lpadmin -h "$socket" -d Korvelan_Test
lpstat -h "$socket" -p -d -a

#!/usr/bin/env bash
# Runs a print scheduler of its own with one printer, a cups-pdf queue that is its default and
# writes every job as a PDF file, so that a test can print through the system's default-printer
# path without touching the machine's own printers.
#   cups-pdf-printer.sh start DIR   scheduler and queue under DIR; socket DIR/cups.sock,
#                                   PDF files in DIR/out
#   cups-pdf-printer.sh stop DIR    ends that scheduler and removes the queue's settings
# A client reaches it with CUPS_SERVER=DIR/cups.sock. Needs root (the cups-pdf backend runs as
# root); exits with 77 when that or a package is missing, so that the test is skipped.
set -euo pipefail

command=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
# One queue per folder, so that builds side by side do not share the queue's settings file:
# cups-pdf reads its settings from a fixed folder, one file per queue named in the device URI.
queue=ringscribe-test-$(printf '%s' "$dir" | md5sum | cut -c1-8)
queue_conf=/etc/cups/cups-pdf-${queue}.conf
socket=$dir/cups.sock

stop() {
    if [[ -f $dir/cupsd.pid ]]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null || true
        # The scheduler removes its socket on the way out.
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$dir/cupsd.pid"
    fi
    rm -f "$queue_conf"
}

if [[ $command == stop ]]; then
    stop
    exit 0
fi
[[ $command == start ]] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: the cups-pdf backend runs only for a scheduler started as root" >&2
    exit 77
fi
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for needed in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf "$ppd"; do
    if [[ ! -e $needed ]]; then
        echo "skipped: $needed is missing (packages cups and printer-driver-cups-pdf)" >&2
        exit 77
    fi
done

stop
rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out,cups-pdf-spool}
chmod 0755 "$dir" "$dir/out"
chmod 1777 "$dir/spool/tmp"

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice No
Sandboxing Relaxed
CONF
cat >"$queue_conf" <<CONF
Out $dir/out
Log $dir/log
AnonDirName $dir/out
UserPrefix
Spool $dir/cups-pdf-spool
CONF

/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null \
    >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
for _ in $(seq 100); do
    [[ -S $socket ]] && lpstat -h "$socket" -r >/dev/null 2>&1 && break
    sleep 0.1
done
if ! lpstat -h "$socket" -r >/dev/null 2>&1; then
    echo "the scheduler did not start:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop
    exit 1
fi
lpadmin -h "$socket" -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd"
lpadmin -h "$socket" -d "$queue"
echo "$queue is the default printer of the scheduler at $socket; PDF files go to $dir/out"

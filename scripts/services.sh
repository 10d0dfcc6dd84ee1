# Services some tests need (sourced by test.sh).
#
# A private CUPS scheduler with a cups-pdf queue named "PDF", so that printing is
# tested through a real queue, and a queue "Refusing" that accepts no jobs. It
# keeps its configuration, spool, logs, socket and the queue's PDF files in one
# temporary folder, and CUPS_SERVER points the tests at it: the machine's own
# scheduler, its queues and its default printer are never touched, a scheduler
# already running on the machine is left alone, and stop_services removes the
# folder with everything in it.
#
# cups-pdf reads its settings from /etc/cups/cups-pdf.conf only; the private
# scheduler runs in a mount namespace of its own over whose /etc/cups lies a
# private copy of the whole folder, holding our settings (output into the
# temporary folder, files named after the job's title and id), which nothing
# outside it sees. The folder rather than the one file: replacing the file in
# the machine's /etc/cups (a package update, an administrator, another test
# harness) would undo a mount of the file, so that the queue wrote elsewhere,
# but never reaches into the copy.
# Needs root (the cups-pdf backend runs as root, and mounting does), cupsd,
# printer-driver-cups-pdf and util-linux's unshare. Where something is missing
# the tests that print skip, or fail where services are required.

TESS_CUPS_DIR=""
TESS_CUPSD_PID=""

tess_cups_missing() {
  echo "services: no private CUPS scheduler: $*"
  return 0
}

# Writes the configuration of a scheduler that lives entirely in folder $1.
write_cups_config() {
  local dir=$1
  cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
FileDevice No
EOF
  cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel warn
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  # Label 2: each file is named "<title>-job_<id>.pdf", so that a test takes
  # only its own job's file. The copied file goes first: were it a link, the
  # settings would be written through it into the machine's own.
  rm -f "$dir/etc-cups/cups-pdf.conf"
  cat >"$dir/etc-cups/cups-pdf.conf" <<EOF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
Log $dir/log
LogType 1
Label 2
EOF
}

start_cups() {
  [[ $(id -u) -eq 0 ]] || { tess_cups_missing "not root"; return 0; }
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd tool
  for tool in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf "$ppd" /etc/cups/; do
    [[ -e $tool ]] || { tess_cups_missing "$tool is missing (cups, printer-driver-cups-pdf)"; return 0; }
  done
  for tool in lpadmin lpstat cupsreject unshare mount; do
    command -v "$tool" >/dev/null || { tess_cups_missing "$tool is missing"; return 0; }
  done

  TESS_CUPS_DIR=$(mktemp -d /tmp/tess-cups.XXXXXX)
  local dir=$TESS_CUPS_DIR
  chmod 0755 "$dir"
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/pdf"
  mkdir -m 1777 "$dir/cups-pdf-spool"
  # What else the machine keeps there stays as it was, for whatever reads it.
  if ! mkdir "$dir/etc-cups" || ! cp -a /etc/cups/. "$dir/etc-cups/"; then
    tess_cups_missing "/etc/cups could not be copied"
    stop_cups
    return 0
  fi
  write_cups_config "$dir"

  unshare --mount --propagation private -- sh -c \
    'mount --bind "$1" /etc/cups && exec /usr/sbin/cupsd -f -c "$2" -s "$3"' \
    cupsd "$dir/etc-cups" "$dir/etc/cupsd.conf" "$dir/etc/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 &
  TESS_CUPSD_PID=$!

  local i
  for ((i = 0; i < 100; ++i)); do
    LC_ALL=C lpstat -h "$dir/cups.sock" -r 2>/dev/null | grep -q "scheduler is running" && break
    kill -0 "$TESS_CUPSD_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! LC_ALL=C lpstat -h "$dir/cups.sock" -r 2>/dev/null | grep -q "scheduler is running"; then
    tess_cups_missing "the scheduler did not start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null)"
    stop_cups
    return 0
  fi
  # lpadmin warns that printer drivers are deprecated; the queue works all the same.
  if ! lpadmin -h "$dir/cups.sock" -p PDF -E -v cups-pdf:/ -P "$ppd" 2>/dev/null; then
    tess_cups_missing "the queue PDF could not be added"
    stop_cups
    return 0
  fi
  # A second queue that accepts no jobs, as a queue the operator has stopped:
  # printing to it must fail, not pass for a print.
  if ! lpadmin -h "$dir/cups.sock" -p Refusing -v cups-pdf:/ -P "$ppd" 2>/dev/null \
    || ! cupsreject -h "$dir/cups.sock" Refusing 2>/dev/null; then
    tess_cups_missing "the queue Refusing could not be added"
    stop_cups
    return 0
  fi
  export CUPS_SERVER="$dir/cups.sock"
  export TESS_CUPS_PDF_DIR="$dir/pdf"
  echo "services: private CUPS scheduler at $CUPS_SERVER; its queue PDF writes to $TESS_CUPS_PDF_DIR"
}

stop_cups() {
  if [[ -n $TESS_CUPSD_PID ]]; then
    local i
    kill "$TESS_CUPSD_PID" 2>/dev/null || true
    for ((i = 0; i < 100; ++i)); do
      kill -0 "$TESS_CUPSD_PID" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$TESS_CUPSD_PID" 2>/dev/null; then
      echo "services: cupsd ($TESS_CUPSD_PID) did not stop; killing it"
      kill -KILL "$TESS_CUPSD_PID" 2>/dev/null || true
    fi
    wait "$TESS_CUPSD_PID" 2>/dev/null || true
    TESS_CUPSD_PID=""
  fi
  if [[ -n $TESS_CUPS_DIR ]]; then
    rm -rf "$TESS_CUPS_DIR"
    TESS_CUPS_DIR=""
  fi
  unset CUPS_SERVER TESS_CUPS_PDF_DIR
}

start_services() {
  start_cups
}

stop_services() {
  stop_cups
}

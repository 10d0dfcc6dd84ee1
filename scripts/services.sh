# Services some tests need (sourced by test.sh). Each start is best effort: a test
# whose service is missing skips itself.

# A CUPS scheduler with a cups-pdf queue named "PDF", so that printing can be
# tested through a real queue. Needs root (cupsd and lpadmin) and Debian's cups
# and printer-driver-cups-pdf; there is no systemd here, so cupsd is started by
# hand and stopped again afterwards, unless it was running already.
TESS_CUPSD_STARTED=0

cups_scheduler_running() {
  LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

# Where cups-pdf writes the files of the user running the tests: its "Out"
# setting with ${HOME} and ${USER} filled in (the passwd entry, as cups-pdf does).
cups_pdf_output_dir() {
  local user home out
  user=$(id -un)
  home=$(getent passwd "$user" | cut -d: -f6)
  out=$(awk '$1 == "Out" { $1 = ""; sub(/^ +/, ""); print; exit }' /etc/cups/cups-pdf.conf 2>/dev/null)
  [[ -n "$out" ]] || out='/var/spool/cups-pdf/${USER}'
  out=${out//'${HOME}'/$home}
  out=${out//'${USER}'/$user}
  echo "$out"
}

start_cups() {
  [[ $(id -u) -eq 0 ]] || { echo "services: not root, no CUPS queue"; return 0; }
  local ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
  if [[ ! -x /usr/sbin/cupsd || ! -x /usr/lib/cups/backend/cups-pdf || ! -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]] \
    || ! command -v lpadmin >/dev/null || ! command -v lpstat >/dev/null; then
    echo "services: cups or cups-pdf missing, no CUPS queue"
    return 0
  fi
  if ! cups_scheduler_running; then
    mkdir -p /run/cups
    /usr/sbin/cupsd || { echo "services: cupsd did not start"; return 0; }
    TESS_CUPSD_STARTED=1
    local i
    for ((i = 0; i < 100; ++i)); do
      cups_scheduler_running && break
      sleep 0.1
    done
    cups_scheduler_running || { echo "services: the CUPS scheduler does not answer"; return 0; }
  fi
  # lpadmin warns that printer drivers are deprecated; the queue works all the same.
  lpadmin -p PDF -v cups-pdf:/ -E -m "$ppd" 2>/dev/null || { echo "services: could not add the PDF queue"; return 0; }
  lpadmin -d PDF 2>/dev/null || true
  TESS_CUPS_PDF_DIR=$(cups_pdf_output_dir)
  export TESS_CUPS_PDF_DIR
  echo "services: CUPS queue PDF writes to $TESS_CUPS_PDF_DIR"
}

stop_cups() {
  [[ $TESS_CUPSD_STARTED -eq 1 ]] || return 0
  TESS_CUPSD_STARTED=0
  local pid i
  pid=$(cat /run/cups/cupsd.pid 2>/dev/null) || return 0
  [[ -n "$pid" ]] || return 0
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; ++i)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "services: cupsd ($pid) is still running"
}

start_services() {
  start_cups
}

stop_services() {
  stop_cups
}

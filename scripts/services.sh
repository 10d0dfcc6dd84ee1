# Services some tests need (sourced by test.sh). Each start is best effort: a test
# whose service is missing skips itself.

start_services() {
  :
}

stop_services() {
  :
}

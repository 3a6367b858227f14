# Sourced by the many-clients scripts: start_shared_display RUN starts one Xvfb for all clients
# and exports its DISPLAY; xvfb_pid is its process. One display server for all clients, as on a
# desktop: their windows' pixels live in memory the server shares with them, not once in every
# client. An X server takes 256 connections by default, one per client (and one per sign-in
# helper while it runs): past about 250 clients the display, not the client, would be the limit;
# it is asked for 2048.
start_shared_display() {
    local display= n
    for n in $(seq 90 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
    done
    [ -n "$display" ] || { echo "many-clients: no free display number" >&2; exit 1; }
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -maxclients 2048 >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    export DISPLAY=":$display"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

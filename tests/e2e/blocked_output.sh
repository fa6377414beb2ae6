#!/usr/bin/env bash
# A terminal that has stopped reading (a stuck connection, a pty nobody
# reads): once the program's output to it is blocked, SIGTERM still ends
# the program at once. The putting back of the terminal writes what the
# terminal takes and drops the rest. (tmux always reads its panes, so the
# terminal here is a pty of the test's own, which it stops reading.)
set -u
tolkar=${1:?usage: blocked_output.sh path/to/tolkar}
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolkar-blocked-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/program"
printf '%s\r\n' 'Main Menu' 'Word processor' '' 'echo word' >"$scratch/program/TOLKAR.TXT"

python3 - "$tolkar" "$scratch/program" <<'PYTHON'
import fcntl, os, pty, select, signal, struct, sys, termios, time

program, directory = sys.argv[1], sys.argv[2]
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 90, 0, 0))
    os.execve(program, [program, "/go"],
              {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin", "TOLKAR_DIR": directory})

def read_until(text, seconds):
    seen, end = b"", time.monotonic() + seconds
    while text not in seen and time.monotonic() < end:
        if select.select([master], [], [], 0.1)[0]:
            seen += os.read(master, 65536)
    return text in seen

def state():
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return "gone"

# In the write system call for a while (a full screen takes a moment).
def blocked_writing():
    for _ in range(10):
        try:
            with open(f"/proc/{pid}/syscall") as call:
                if call.read().split()[0] != "1":
                    return False
        except OSError:
            return False
        time.sleep(0.02)
    return True

os.set_blocking(master, False)
if not read_until(b"Main Menu", 10):
    print("the menu never showed"); os.kill(pid, signal.SIGKILL); sys.exit(1)
# From here on nobody reads the terminal. Each Ctrl-L draws the whole
# screen again, until the terminal's buffers are full and a write blocks.
for _ in range(400):
    if blocked_writing():
        break
    try:
        os.write(master, b"\x0c")
    except BlockingIOError:
        pass
    time.sleep(0.02)
else:
    print("the program's output never blocked"); os.kill(pid, signal.SIGKILL); sys.exit(1)
os.kill(pid, signal.SIGTERM)
end = time.monotonic() + 2
while time.monotonic() < end:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done == pid:
        if os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM:
            print("blocked output: SIGTERM ends the program at once"); sys.exit(0)
        print(f"the program ended with status {status:#x}, not by SIGTERM"); sys.exit(1)
    time.sleep(0.02)
print("SIGTERM did not end the program with its output blocked")
os.kill(pid, signal.SIGKILL)
sys.exit(1)
PYTHON

#!/usr/bin/env python3
"""Resident memory of a running ruvo-server with N idle keep-alive connections, and after they close.

    idle_connections_rss.py PID PORT [N (15000)]

Each connection asks GET /healthz once and then stays open without a word (within the server's 30 s
read timeout). Both this script and the server need `ulimit -n` above N.
Last line: connections=N rss_before_kb=A rss_idle_kb=B rss_after_kb=C
"""
import resource
import socket
import sys
import time


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    pid, port = int(sys.argv[1]), int(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 15000
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    before = rss_kb(pid)
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        sockets.append(s)
    for s in sockets:
        if not s.recv(4096):
            sys.exit("a connection closed before its answer")
    time.sleep(1)
    idle = rss_kb(pid)
    for s in sockets:
        s.close()
    time.sleep(3)
    after = rss_kb(pid)
    print(f"connections={count} rss_before_kb={before} rss_idle_kb={idle} rss_after_kb={after}")


if __name__ == "__main__":
    main()

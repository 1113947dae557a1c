#!/usr/bin/env python3
"""Crash test: several sessions post purchase receipts while the server is
killed with SIGKILL at random moments and started again. Afterwards every
receipt the server confirmed must be there, no receipt may be there in part
(header without all its lines), and the consistency check must pass.

    crash_test.py BIN_DIR [--kills N] [--workers N] [--seed N]
"""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

LINES = 3


class Server:
    def __init__(self, bin_dir, data, port=0):
        self.bin_dir, self.data, self.port = bin_dir, data, port
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(
            [os.path.join(self.bin_dir, "SylvarS"), "--headless", "--port", str(self.port), "--data", self.data],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        m = re.search(r":(\d+)$", line.strip())
        if not m:
            raise RuntimeError("server did not start: " + line)
        self.port = int(m.group(1))
        threading.Thread(target=self.proc.stderr.read, daemon=True).start()

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def cli(bin_dir, port, *args, stdin=None):
    r = subprocess.run([os.path.join(bin_dir, "sylvar-cli"), "--port", str(port), *args],
                       input=stdin, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise RuntimeError(f"sylvar-cli {args}: {r.stderr.strip()}")
    return json.loads(r.stdout)


def receipt(doc_id, worker):
    header = {"ID": doc_id, "DJBH": f"CS{doc_id:010d}", "RQ": "2026-12-15", "GYSID": 1, "CKID": 1,
              "CGLX": 2, "JE": 10.0 * LINES, "YWY": f"w{worker}"}
    lines = [{"ZBID": doc_id, "HH": h, "RQ": "2026-12-15", "CKID": 1, "HPID": 1 + h % 2, "SL": 1.0,
              "DJ": 10.0, "NSL": 100.0} for h in range(1, LINES + 1)]
    return {"op": "applyset", "maxErrors": 0, "batches": [
        {"provider": "pCgshzb", "rows": [{"kind": "insert", "new": header}]},
        {"provider": "pCgsh", "rows": [{"kind": "insert", "new": l} for l in lines]}]}


def worker(bin_dir, server, index, stop, confirmed, lock):
    next_id = index * 1_000_000 + 1
    while not stop.is_set():
        try:
            proc = subprocess.Popen([os.path.join(bin_dir, "sylvar-cli"), "--port", str(server.port), "session"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True)
            while not stop.is_set():
                doc_id = next_id
                proc.stdin.write(json.dumps(receipt(doc_id, index)) + "\n")
                proc.stdin.flush()
                answer = proc.stdout.readline()
                if not answer:
                    break  # the server went away
                next_id += 1  # never reuse an id: an unconfirmed one may have been committed
                reply = json.loads(answer)
                if reply.get("errorCount") == 0:
                    with lock:
                        confirmed.add(doc_id)
                elif "error" in reply:
                    break
            proc.kill()
            proc.wait()
        except (BrokenPipeError, OSError):
            pass
        time.sleep(0.05)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin_dir")
    ap.add_argument("--kills", type=int, default=3)
    ap.add_argument("--workers", type=int, default=3)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    args = ap.parse_args()
    rnd = random.Random(args.seed)
    print(f"crash test: {args.kills} kills, {args.workers} sessions, seed {args.seed}")

    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "Data.db")
        server = Server(args.bin_dir, data)
        server.start()
        setup = [
            ("pTmp", "insert into GYS (ID, BH, MC, QCJE, QMJE) values (1, 'G1', '供应商', 0, 0)"),
            ("pTmp", "insert into CK (ID, XH, MC) values (1, 1, '主仓')"),
            ("pTmp", "insert into HP (ID, BH, PM, JQJ) values (1, 'H1', '甲', 0)"),
            ("pTmp", "insert into HP (ID, BH, PM, JQJ) values (2, 'H2', '乙', 0)"),
            ("pTmp", "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"),
            ("pTmp", "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 2, 0, 0)"),
        ]
        for provider, sql in setup:
            cli(args.bin_dir, server.port, "exec", provider, sql)

        stop, lock, confirmed = threading.Event(), threading.Lock(), set()
        threads = [threading.Thread(target=worker, args=(args.bin_dir, server, i + 1, stop, confirmed, lock))
                   for i in range(args.workers)]
        for t in threads:
            t.start()
        for _ in range(args.kills):
            time.sleep(rnd.uniform(0.3, 1.5))
            server.kill()
            server.start()  # same port: the sessions reconnect
        time.sleep(0.5)
        stop.set()
        for t in threads:
            t.join()

        docs = cli(args.bin_dir, server.port, "open", "pTmp",
                   "select M.ID, (select count(*) from CGSH where ZBID = M.ID) as N from CGSHZB M")["rows"]
        server.kill()
        present = {row[0]: row[1] for row in docs}
        missing = sorted(d for d in confirmed if d not in present)
        partial = sorted(d for d, n in present.items() if n != LINES)
        check = subprocess.run([os.path.join(args.bin_dir, "SylvarS"), "--check", "--data", data],
                               capture_output=True, text=True)
        print(f"confirmed {len(confirmed)}, present {len(present)}, missing {len(missing)}, partial {len(partial)}")
        ok = True
        if not confirmed:
            print("FAIL: no receipt was confirmed"); ok = False
        if missing:
            print(f"FAIL: confirmed receipts lost: {missing[:10]}"); ok = False
        if partial:
            print(f"FAIL: receipts present in part: {partial[:10]}"); ok = False
        if check.returncode != 0:
            print("FAIL: consistency check:\n" + check.stdout + check.stderr); ok = False
        print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

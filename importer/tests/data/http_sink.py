"""A throwaway HTTP server for the crash-report tests.

Every POST lands in OUT as N.body (the bytes as received) and N.json (path
and headers); it is answered with the status given. The chosen port is
written to OUT/port once the server listens.
"""
import argparse
import http.server
import json
import os

p = argparse.ArgumentParser()
p.add_argument("--out", required=True)
p.add_argument("--status", type=int, default=200)
args = p.parse_args()
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        global count
        count += 1
        base = os.path.join(args.out, "%04d" % count)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(base + ".body", "wb") as f:
            f.write(body)
        with open(base + ".json", "w") as f:
            json.dump({"path": self.path, "headers": dict(self.headers.items())}, f)
        self.send_response(args.status)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *a):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
tmp = os.path.join(args.out, "port.tmp")
with open(tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.rename(tmp, os.path.join(args.out, "port"))
server.serve_forever()

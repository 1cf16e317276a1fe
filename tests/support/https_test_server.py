#!/usr/bin/env python3
"""A local HTTPS server for the HTTP client's tests, started once per test run by a CTest fixture.

  https_test_server.py start <dir>   makes a CA and a server certificate (SAN IP:127.0.0.1) with
                                     openssl, starts the server on a free port of 127.0.0.1 in the
                                     background and writes <dir>/port and <dir>/pid; <dir>/ca.pem
                                     is the CA the tests trust.
  https_test_server.py stop <dir>    ends it.

Paths are /<owner>/<mode>/...; every request is logged under its owner (a test's own prefix):
  PUT  /_upload/<key>           keeps the body under <key>
  GET  /_log/<owner>            the owner's requests as JSON (method, path, headers, body in hex)
  POST /_sign                   the body's Ed25519 signature in hex, by the run's update-signing
                                key (openssl pkeyutl -sign -rawin); <dir>/update-signing-key.hex
                                holds its public key
  *    /<owner>/body/<key>      200 with the body, Content-Length
  *    /<owner>/chunked/<key>   200 with the body, chunked: no Content-Length
  *    /<owner>/tree/<path...>  200 with the body kept under "<owner>-<last component>", Content-Length
                                (a site whose files lie in one folder, such as an update host)
  *    /<owner>/status/<code>   that status with a short body
  *    /<owner>/close/<n>/<key> announces the whole body, sends n bytes and closes
  *    /<owner>/stall/<n>/<key> announces the whole body, sends n bytes and then nothing
  POST /<owner>/echo            200 with the request body
"""

import http.server
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

BODIES = {}
LOG = {}
LOCK = threading.Lock()
STOP = threading.Event()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Many test processes connect at once; the standard queue of 5 refuses the rest.
    request_queue_size = 128


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        # The TLS handshake runs here, in the connection's own thread: run while accepting, a slow
        # one would hold up every other test process connecting at the same time.
        self.request.do_handshake()
        super().setup()

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def reply(self, status, body, length=True):
        self.send_response(status)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        body = self.read_body()
        parts = self.path.split("?")[0].strip("/").split("/")
        if parts[0] == "_upload" and len(parts) == 2:
            with LOCK:
                BODIES[parts[1]] = body
            return self.reply(200, b"stored")
        if parts[0] == "_sign" and len(parts) == 1:
            return self.reply(200, sign(body).hex().encode())
        if parts[0] == "_log" and len(parts) == 2:
            with LOCK:
                entries = list(LOG.get(parts[1], []))
            return self.reply(200, json.dumps(entries).encode())
        if len(parts) < 2:
            return self.reply(404, b"no owner")
        owner, mode, args = parts[0], parts[1], parts[2:]
        with LOCK:
            LOG.setdefault(owner, []).append({
                "method": self.command, "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body.hex()})
        stored = lambda key: BODIES.get(key, b"")
        if mode == "body":
            return self.reply(200, stored(args[0]))
        if mode == "tree" and args:
            return self.reply(200, stored(owner + "-" + args[-1]))
        if mode == "echo":
            return self.reply(200, body)
        if mode == "status":
            return self.reply(int(args[0]), f"status {args[0]}\n".encode())
        if mode == "chunked":
            data = stored(args[0])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 1000):
                piece = data[i:i + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        if mode in ("close", "stall"):
            data = stored(args[1])
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:int(args[0])])
            self.wfile.flush()
            if mode == "stall":
                # Nothing more until the client gives up (or the run ends).
                self.connection.settimeout(1)
                deadline = time.monotonic() + 600
                while not STOP.is_set() and time.monotonic() < deadline:
                    try:
                        if not self.connection.recv(1):
                            break
                    except (socket.timeout, ssl.SSLWantReadError):
                        continue
                    except OSError:
                        break
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        return self.reply(404, b"unknown mode")

    do_GET = do_POST = do_PUT = handle_any


FOLDER = None


def sign(data):
    key = os.path.join(FOLDER, "update-signing.key")
    with tempfile.NamedTemporaryFile() as message:
        message.write(data)
        message.flush()
        return subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", message.name],
                              check=True, capture_output=True).stdout


def make_signing_key(folder):
    key = os.path.join(folder, "update-signing.key")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True, capture_output=True)
    der = subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"], check=True,
                         capture_output=True).stdout
    with open(os.path.join(folder, "update-signing-key.hex"), "w") as f:
        f.write(der[-32:].hex())


def make_certificates(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "30",
            "-subj", "/CN=Velnor test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        # Schannel's own name check in curl 7.88 compares only DNS names, so the address is also
        # given as one.
        f.write("subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
            "-days", "30", "-extfile", ext)
    return cert, key


def serve(folder):
    global FOLDER
    FOLDER = folder
    cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    signal.signal(signal.SIGTERM, lambda *_: (STOP.set(), threading.Thread(target=server.shutdown).start()))
    with open(os.path.join(folder, "port.part"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
    server.serve_forever()


def start(folder):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    for name in ("port", "pid"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    make_certificates(folder)
    make_signing_key(folder)
    log = open(os.path.join(folder, "server.log"), "w")
    child = subprocess.Popen([sys.executable, __file__, "serve", folder], stdin=subprocess.DEVNULL, stdout=log,
                             stderr=log, start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(child.pid))
    for _ in range(300):
        if os.path.exists(os.path.join(folder, "port")):
            print("https test server on port", open(os.path.join(folder, "port")).read())
            return 0
        if child.poll() is not None:
            break
        time.sleep(0.05)
    print("the https test server did not start; see", log.name, file=sys.stderr)
    return 1


def stop(folder):
    try:
        pid = int(open(os.path.join(folder, "pid")).read())
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError):
        pass
    return 0


if __name__ == "__main__":
    command, folder = sys.argv[1], sys.argv[2]
    sys.exit({"start": start, "stop": stop, "serve": lambda f: serve(f) or 0}[command](folder))

#!/usr/bin/env python3
"""A TLS server that offers only HTTP/2 and answers every connection with a malformed frame: a
SETTINGS frame whose length is not a multiple of six. Prints its port, then serves until killed.

Usage: malformed_h2_server.py CERT KEY"""
import socket
import ssl
import sys
import threading

BAD_SETTINGS = bytes([0, 0, 3, 4, 0, 0, 0, 0, 0]) + b"\x00\x01\x02"


def serve(context, connection):
    try:
        with context.wrap_socket(connection, server_side=True) as tls:
            tls.recv(65536)  # the client's preface
            tls.sendall(BAD_SETTINGS)
            while tls.recv(65536):
                pass
    except OSError:
        pass


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    context.set_alpn_protocols(["h2"])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(context, connection), daemon=True).start()


if __name__ == "__main__":
    main()

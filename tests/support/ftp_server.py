# A loopback FTP server for one test: serves a folder to a named user and to anonymous, prints
# its port, and ends when its standard input closes (the test process ended). An optional fourth
# argument names a directory whose listing never ends, as a hostile server's may not.
import itertools
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler
from pyftpdlib.servers import FTPServer


def endless_handler(name):
    class EndlessListing(FTPHandler):
        def endless(self, path, cmd, line):
            if os.path.basename(path.rstrip("/")) != name:
                return False
            lines = (line % i for i in itertools.count())
            self.push_dtp_data(BufferedIteratorProducer(lines), isproducer=True, cmd=cmd)
            return True

        def ftp_MLSD(self, path):
            if not self.endless(path, "MLSD", b"type=file;size=1; f%09d.txt\r\n"):
                return super().ftp_MLSD(path)
            return path

        def ftp_LIST(self, path):
            line = b"-rw-r--r--   1 owner group        1 Jan 01 12:00 f%09d.txt\r\n"
            if not self.endless(path, "LIST", line):
                return super().ftp_LIST(path)
            return path

    return EndlessListing


def main():
    root, user, password = sys.argv[1:4]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    authorizer.add_anonymous(root)
    handler = endless_handler(sys.argv[4]) if len(sys.argv) > 4 else FTPHandler
    handler.authorizer = authorizer
    logging.basicConfig(level=logging.ERROR)
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.socket.getsockname()[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever()


main()

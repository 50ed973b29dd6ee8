"""A PostgreSQL 15 server of a test's own: initdb and pg_ctl (Debian's postgresql) in a temporary
folder, reached over a Unix socket in that folder only, with a password that pg_hba requires
(scram-sha-256). The server refuses to run as root: as root (CI), it runs as the unprivileged user
`nobody`, which owns the folder's server part; as any other user, as that user.

    with postgres_cluster.Cluster() as db:
        env = db.env()          # PGHOST, PGPORT, PGUSER, PGDATABASE, PGPASSFILE for libpq
        db.sql("SELECT 1")      # psql, rows as lists of texts
        db.stop(); db.start()
"""
import csv
import glob
import io
import os
import pwd
import secrets
import shutil
import subprocess
import tempfile

SERVER_USER = "nobody"
ROLE = "lunafer_test"
DATABASE = "lunafer"


def server_bin():
    """The folder of PostgreSQL 15's server programs; None when they are not installed."""
    found = sorted(glob.glob("/usr/lib/postgresql/15/bin/initdb"))
    return os.path.dirname(found[0]) if found else None


class Cluster:
    def __init__(self, server_options=None):
        """`server_options`: more lines for postgresql.conf."""
        self.bin = server_bin()
        if self.bin is None:
            raise RuntimeError("PostgreSQL 15's server is not installed: run scripts/install-deps test")
        self.options = server_options or []
        self.password = secrets.token_urlsafe(18)
        self.folder = tempfile.mkdtemp(prefix="lunafer-pg-")
        self.as_root = os.geteuid() == 0
        self.data = os.path.join(self.folder, "data")
        self.socket = os.path.join(self.folder, "socket")
        self.port = 5432
        self.server_log = os.path.join(self.folder, "server.log")
        self.pgpass = os.path.join(self.folder, "pgpass")

    # -- running the server's programs as the server's user --
    def _server_user(self):
        return pwd.getpwnam(SERVER_USER) if self.as_root else None

    def _as_server(self, argv, **options):
        user = self._server_user()
        if user is not None:
            options.update(user=user.pw_uid, group=user.pw_gid, extra_groups=[])
        return subprocess.run(argv, capture_output=True, text=True, timeout=120, cwd=self.folder, **options)

    def _own(self, path):
        user = self._server_user()
        if user is not None:
            os.chown(path, user.pw_uid, user.pw_gid)

    def __enter__(self):
        try:
            self._set_up()
        except BaseException:
            self.__exit__()  # a server half made leaves no process and no folder behind
            raise
        return self

    def _set_up(self):
        os.chmod(self.folder, 0o755)  # the server's user goes through it to its own parts
        os.mkdir(self.socket, 0o755)
        self._own(self.socket)
        os.mkdir(self.data, 0o700)
        self._own(self.data)
        open(self.server_log, "w").close()
        self._own(self.server_log)
        password_file = os.path.join(self.folder, "initdb-password")
        with open(password_file, "w") as out:
            out.write(self.password + "\n")
        self._own(password_file)
        os.chmod(password_file, 0o600)
        done = self._as_server([os.path.join(self.bin, "initdb"), "-D", self.data, "-U", ROLE, "--auth=scram-sha-256",
                                "--pwfile", password_file, "-E", "UTF8", "--no-locale", "--no-sync"])
        os.remove(password_file)
        if done.returncode != 0:
            raise RuntimeError("initdb failed: " + done.stdout + done.stderr)
        with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
            conf.write("\nlisten_addresses = ''\n")
            conf.write(f"unix_socket_directories = '{self.socket}'\n")
            conf.write(f"port = {self.port}\n")
            for line in self.options:
                conf.write(line + "\n")
        # Every connection must give the password: no trust, no peer.
        with open(os.path.join(self.data, "pg_hba.conf"), "w") as hba:
            hba.write("local all all scram-sha-256\n")
        self._own(os.path.join(self.data, "pg_hba.conf"))
        with open(self.pgpass, "w") as out:
            out.write(f"{self.socket}:{self.port}:*:{ROLE}:{self.password}\n")
        os.chmod(self.pgpass, 0o600)
        self.start()
        self.sql(f"CREATE DATABASE {DATABASE}", database="postgres")

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        done = self._as_server([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-l", self.server_log, "-w",
                                "-t", "60", "start"])
        if done.returncode != 0:
            raise RuntimeError("pg_ctl start failed: " + done.stdout + done.stderr + self.log())

    def stop(self):
        """Stops the server at once (fast: open connections are closed); waits until it is down."""
        if os.path.exists(os.path.join(self.data, "postmaster.pid")):
            self._as_server([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "fast", "-w", "stop"])

    def log(self):
        try:
            with open(self.server_log, errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    # -- the client's side --
    def env(self, password_file=True):
        """The environment a libpq client (lunaferctl, psql) reaches this server with. Without
        `password_file`, no password: the test gives its own."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("PG")}
        env.update(PGHOST=self.socket, PGPORT=str(self.port), PGUSER=ROLE, PGDATABASE=DATABASE)
        env["PGPASSFILE"] = self.pgpass if password_file else os.devnull
        return env

    def uri(self):
        """A connection URI for this server (the password comes from PGPASSFILE)."""
        return f"postgresql://{ROLE}@/{DATABASE}?host={self.socket}&port={self.port}"

    def sql(self, statement, database=DATABASE):
        """Runs `statement` with psql; the rows of its result as lists of texts (NULL as None)."""
        done = subprocess.run(["psql", "-X", "-q", "--csv", "-v", "ON_ERROR_STOP=1", "-P", "null=\\N",
                               "-d", database, "-c", statement],
                              env=self.env(), capture_output=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"psql failed on {statement!r}: {done.stderr.decode(errors='replace')}")
        rows = list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline="")))
        return [[None if value == "\\N" else value for value in row] for row in rows[1:]]

"""What the tests of morva-pack share: the packed format's checksum, and a test case with a folder of its own."""
# Imported by cli_test.py and fault_test.py, which Python runs with their
# own folder, this one, first on its path.
import os
import shutil
import tempfile
import unittest


def checksum32(data):
    """The packed format's checksum: CRC-32, MSB first, polynomial 0x04C10DB7."""
    table = []
    for i in range(256):
        reg = i << 24
        for _ in range(8):
            reg = ((reg << 1) ^ 0x04C10DB7) if reg & 0x80000000 else reg << 1
            reg &= 0xFFFFFFFF
        table.append(reg)
    crc = 0
    for byte in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ table[(crc >> 24) ^ byte]
    return crc


def with_checksum(packed):
    """The packed file with its checksum field recomputed over bytes 8 on."""
    return packed[:4] + checksum32(packed[8:]).to_bytes(4, "little") + packed[8:]


class FolderCase(unittest.TestCase):
    """Each test in a fresh folder under the current one, named FOLDER_PREFIX
    and something unique, removed with everything in it afterwards."""

    FOLDER_PREFIX = "morva-pack-test-"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX, dir=os.getcwd())

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

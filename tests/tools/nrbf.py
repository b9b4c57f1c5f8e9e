#!/usr/bin/env python3
"""A small, independent reader of .NET Remoting Binary Format streams (the save files), written
from the record layouts alone, for checking files from outside the game.

    python3 tests/tools/nrbf.py FILE...   prints each file's root object, exits 1 if one is unreadable
"""
import struct
import sys

PRIM = {1: ('<?', 1), 2: ('<B', 1), 3: ('<B', 1), 6: ('<d', 8), 7: ('<h', 2), 8: ('<i', 4), 9: ('<q', 8),
        10: ('<b', 1), 11: ('<f', 4), 12: ('<q', 8), 13: ('<q', 8), 14: ('<H', 2), 15: ('<I', 4), 16: ('<Q', 8)}


class NrbfError(Exception):
    pass


class Ref:
    def __init__(self, oid):
        self.id = oid


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0
        self.objects = {}
        self.metas = {}
        self.libraries = {}

    def take(self, n):
        if self.p + n > len(self.d):
            raise NrbfError('unexpected end at %d' % self.p)
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u8(self):
        return self.take(1)[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def string(self):
        n, shift = 0, 0
        for i in range(5):
            b = self.u8()
            n |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                break
        else:
            raise NrbfError('string length too long')
        raw = self.take(n)
        try:
            return raw.decode('utf-8')  # strict: a save with invalid UTF-8 is refused here
        except UnicodeDecodeError as e:
            raise NrbfError('invalid UTF-8: %s' % e)

    def prim(self, t):
        if t not in PRIM:
            raise NrbfError('unsupported primitive %d' % t)
        fmt, n = PRIM[t]
        v = struct.unpack(fmt, self.take(n))[0]
        if t == 1 and self.d[self.p - 1] > 1:
            raise NrbfError('boolean neither 0 nor 1')
        return v

    def type_info(self, count):
        kinds = [self.u8() for _ in range(count)]
        extra = []
        for k in kinds:
            if k in (0, 7):
                extra.append(self.u8())
            elif k == 3:
                extra.append(self.string())
            elif k == 4:
                extra.append((self.string(), self.i32()))
            elif k in (1, 2, 5, 6):
                extra.append(None)
            else:
                raise NrbfError('unknown binary type %d' % k)
        return list(zip(kinds, extra))

    def class_record(self, rt):
        if rt == 1:
            oid, meta_id = self.i32(), self.i32()
            if meta_id not in self.metas:
                raise NrbfError('unknown metadata %d' % meta_id)
            name, members, types = self.metas[meta_id]
        else:
            oid, name, count = self.i32(), self.string(), self.i32()
            if count < 0 or count > len(self.d):
                raise NrbfError('bad member count')
            members = [self.string() for _ in range(count)]
            types = self.type_info(count) if rt in (4, 5) else None
            if rt in (3, 5):
                lib = self.i32()
                if lib not in self.libraries:
                    raise NrbfError('unknown library %d' % lib)
            self.metas[oid] = (name, members, types)
        obj = {'__class__': name}
        self.register(oid, obj)
        for i, m in enumerate(members):
            if types and types[i][0] == 0:
                obj[m] = self.prim(types[i][1])
            else:
                obj[m] = self.value()
        return oid

    def register(self, oid, obj):
        if oid in self.objects:
            raise NrbfError('id %d used twice' % oid)
        self.objects[oid] = obj

    def array(self, rt):
        oid = self.i32()
        if rt == 7:
            kind, rank = self.u8(), self.i32()
            if kind not in (0, 3) or rank != 1:
                raise NrbfError('only one-dimensional arrays')
            length = self.i32()
            if kind == 3:
                self.i32()
            etype = self.type_info(1)[0]
        else:
            length = self.i32()
            etype = (0, self.u8()) if rt == 15 else (1, None) if rt == 17 else (2, None)
        if length < 0:
            raise NrbfError('negative length')
        items = []
        self.register(oid, items)
        if etype[0] == 0:
            if length * PRIM.get(etype[1], ('', 1))[1] > len(self.d) - self.p:
                raise NrbfError('array beyond the data')
            items.extend(self.prim(etype[1]) for _ in range(length))
            return oid
        while len(items) < length:
            v = self.value(in_array=True)
            if isinstance(v, tuple):
                if len(items) + v[1] > length:
                    raise NrbfError('null run beyond the array')
                items.extend([None] * v[1])
            else:
                items.append(v)
        return oid

    def value(self, in_array=False):
        rt = self.u8()
        while rt == 12:
            self.library()
            rt = self.u8()
        if rt == 10:
            return None
        if rt in (13, 14):
            if not in_array:
                raise NrbfError('null run outside an array')
            return ('nulls', self.u8() if rt == 13 else self.i32())
        if rt == 9:
            return Ref(self.i32())
        if rt == 8:
            return self.prim(self.u8())
        return Ref(self.record(rt))

    def library(self):
        lid = self.i32()
        if lid in self.libraries:
            raise NrbfError('library id twice')
        self.libraries[lid] = self.string()

    def record(self, rt):
        if rt == 6:
            oid = self.i32()
            self.register(oid, self.string())
            return oid
        if rt in (1, 2, 3, 4, 5):
            return self.class_record(rt)
        if rt in (7, 15, 16, 17):
            return self.array(rt)
        raise NrbfError('unexpected record %d at %d' % (rt, self.p - 1))

    def resolve(self, v, depth=0):
        if depth > 64:
            raise NrbfError('too deep')
        if isinstance(v, Ref):
            if v.id not in self.objects:
                raise NrbfError('dangling reference %d' % v.id)
            v = self.objects[v.id]
        if isinstance(v, dict):
            return {k: (self.resolve(x, depth + 1) if k != '__class__' else x) for k, x in v.items()}
        if isinstance(v, list):
            return [self.resolve(x, depth + 1) for x in v]
        return v

    def read(self):
        if self.u8() != 0:
            raise NrbfError('no stream header')
        root, _header, major, minor = (self.i32() for _ in range(4))
        if (major, minor) != (1, 0):
            raise NrbfError('unknown version')
        while True:
            rt = self.u8()
            if rt == 11:
                break
            if rt == 12:
                self.library()
            else:
                self.record(rt)
        if self.p != len(self.d):
            raise NrbfError('bytes after the end')
        if root not in self.objects or not isinstance(self.objects[root], dict):
            raise NrbfError('no root object')
        return self.resolve(Ref(root))


def decode(data):
    """The root object of a stream as nested dicts and lists; raises NrbfError if unreadable."""
    return Reader(data).read()


def main(paths):
    bad = 0
    for path in paths:
        try:
            with open(path, 'rb') as f:
                print(path, decode(f.read()))
        except (OSError, NrbfError) as e:
            print(path, 'UNREADABLE:', e)
            bad += 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

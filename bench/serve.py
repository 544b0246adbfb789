# A name server that answers every query with COUNT A records for its name,
# each owner a pointer to the question: for replies bigger than a real
# server sends over UDP without EDNS. usage: serve.py IP COUNT
import socket
import struct
import sys

ip, count = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((ip, 53))
while True:
    q, peer = s.recvfrom(2048)
    end = q.index(b"\0", 12) + 5  # the question: name, QTYPE, QCLASS
    head = q[:2] + struct.pack(">HHHHH", 0x8180, 1, count, 0, 0)
    records = b"".join(
        b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + bytes([10, 0, i // 256, i % 256])
        for i in range(count))
    s.sendto(head + q[12:end] + records, peer)

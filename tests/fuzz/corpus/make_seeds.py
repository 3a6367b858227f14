#!/usr/bin/env python3
# Writes the seed corpus of the dispatcher's fuzz target (see dispatcher_fuzz_entry.h for the
# input format). Run from this folder: python3 make_seeds.py
import os
import struct

PREFIX = bytes.fromhex("0001E240")
BAG, WAREHOUSE, BAG_BUSY, WAREHOUSE_BUSY, ALTERNATES, TEXT = 1, 2, 4, 8, 16, 32


def frame(command, payload, lead=0, length=None):
    if length is None:
        length = len(payload)
    return struct.pack(">HHI", 0x9527, 0, command) + PREFIX + struct.pack(">II", lead, length) + payload


def login_reply(nickname="小星星", vip=b"0", title=5, map_number=25):
    body = bytearray(frame(0x00030001, bytes(110)))
    body[26:28] = struct.pack(">H", title)
    body[28:30] = struct.pack(">H", map_number)
    name = nickname.encode("gbk")[:14].ljust(14, b"\0")
    body[36:50] = name
    body[121] = 0x01 if vip == b"1" else 0x00  # character 244 is the low nibble of byte 121
    return bytes(body)


def notice(text):
    return frame(0x00030001, bytes(16) + text.encode("gbk") + bytes(80))


def bag_entry(species, level, experience, gender, stat_a, stat_b, skills, count=None):
    k = len(skills) if count is None else count
    entry = bytearray(84 + 4 * max(k - 1, 0))
    entry[23:25] = struct.pack(">H", species)
    entry[25] = level
    entry[26:30] = struct.pack(">I", experience)
    entry[31] = gender
    entry[44:46] = struct.pack(">H", stat_b)
    entry[56:58] = struct.pack(">H", stat_a)
    entry[71] = k
    for j, (code, pp) in enumerate(skills[:k]):
        entry[72 + 4 * j:76 + 4 * j] = struct.pack(">HBB", code, pp, 0)
    return bytes(entry)


def bag_list(entries, count=None):
    count = len(entries) if count is None else count
    return frame(0x000B0069, bytes(8) + bytes([count]) + b"".join(entries) + bytes(16))


SIX_PETS = [
    bag_entry(1, 32, 18000, 1, 126, 88, [(0x0002, 30), (0x0001, 25), (0x012E, 15), (0x0022, 10)]),
    bag_entry(240, 18, 1200, 1, 98, 71, [(0x012E, 25), (0x01F1, 20)]),
    bag_entry(238, 25, 3000, 2, 110, 80, []),
    bag_entry(239, 100, 0, 1, 76, 60, [(0x0022, 10), (0x0002, 35), (0x01F1, 12)]),
    bag_entry(242, 45, 20000, 2, 150, 120, [(0x012E, 20)] * 6),
    bag_entry(988, 8, 30, 2, 40, 33, [(0x0001, 30)]),
]


def seed(name, conditions, *chunks):
    data = bytes([conditions])
    for chunk in chunks:
        data += struct.pack(">H", len(chunk)) + chunk
    with open(os.path.join("dispatcher", name), "wb") as f:
        f.write(data)


os.makedirs("dispatcher", exist_ok=True)
seed("login_reply", 0, login_reply())
seed("login_reply_vip", 0, login_reply(vip=b"1", map_number=72))
seed("login_carried", 0, frame(0x00010002, bytes(8) + login_reply()))
seed("login_too_frequent", 0, notice("你的登录次数太过频繁"))
seed("login_room_full", ALTERNATES, notice("房间已满"))
seed("login_server_missing", 0, notice("服务器不存在"))
seed("login_cut_in_nickname", 0, login_reply()[:40])
seed("scene_change", 0, frame(0x00030004, bytes(8) + struct.pack(">H", 72)))
seed("player_details", 0, frame(0x00030015, bytes(70)))
seed("scene_notice", 0, frame(0x00030004, b"\x00\x00\xff\x00\x00\x00" + "该场景暂时无法进入".encode("gbk") + b"\x00"))
seed("scene_spell_cast", 0, frame(0x00030004, bytes(6) + "施法成功".encode("gbk") + bytes(8) + struct.pack(">H", 20101) + bytes(4)))
seed("player_details_avatar", 0, frame(0x00030015, struct.pack(">I", 1) + PREFIX + bytes(48)
                                       + struct.pack(">IH", 128000, 0)
                                       + b"".join(struct.pack(">I", 101 * k) for k in range(1, 10)) + bytes(10)))
seed("wild_monsters_six", 0, frame(0x000F0004, bytes(3) + b"\x06" + bytes(2)
                                   + b"".join(struct.pack(">HBI", n, 10, k) for k, n in enumerate([1, 2, 238, 239, 240, 242]))))
seed("online_time_any_code", 0, frame(0x12345678, bytes(8) + b"\x00\x64", length=10))
seed("wild_monsters", 0, frame(0x000F0004, bytes(60)))
seed("pet_bag", BAG, frame(0x000B0069, bytes(300)))
seed("pet_bag_request_failed", BAG, frame(0x000B0069, b"\x1c" + "请求失败！".encode("gbk")))
seed("warehouse_long_then_next", WAREHOUSE, frame(0x000B0067, bytes(1420)), b"\x01\x02\x03\x04")
seed("warehouse_short", WAREHOUSE, frame(0x000B0067, bytes(1419)))
seed("warehouse_long_held", WAREHOUSE, frame(0x000B0067, bytes(1500)))
seed("stored_pet", WAREHOUSE, frame(0x000B0012, bytes(100)))


def warehouse_list(pets, cut=0, count=None):
    """A warehouse list as the zone server sends it: 14-byte entries after the count."""
    payload = bytes([0, 0, 0, 1]) + PREFIX + bytes(4) + struct.pack(">H", len(pets) if count is None else count)
    for species, first, second, level in pets:
        payload += struct.pack(">IIIBB", species, first, second, level, 1)
    packet = frame(0x000B0067, payload)
    return packet[:len(packet) - cut] if cut else packet


def stored_pet(species, gender, skills):
    payload = bytearray(88)
    payload[10:12] = struct.pack(">H", species)
    payload[18] = gender
    payload[58] = len(skills)
    for j, (code, pp) in enumerate(skills):
        payload[59 + 4 * j:63 + 4 * j] = struct.pack(">HBB", code, pp, 0)
    return frame(0x000B0012, bytes(payload))


many = [(1 + i % 2000, 0x00100000 + i, 0x5A000000 + i, 1 + i % 100) for i in range(110)]
whole = warehouse_list(many)
seed("warehouse_real_two_chunks", WAREHOUSE, whole[:1440], whole[1440:])
seed("warehouse_real_three", WAREHOUSE,
     warehouse_list([(2, 0x100001, 0x5A000001, 10), (989, 0x100002, 0x5A000002, 22),
                     (1719, 0x100003, 0x5A000003, 70)]))
seed("warehouse_cut_short", WAREHOUSE, warehouse_list(many[:3], cut=8))
seed("warehouse_end_marker", WAREHOUSE,
     warehouse_list(many[:1], count=3) + frame(0x000B0512, bytes(4)))


def warehouse_list_cut_inside(pets, left, count):
    """A whole list packet whose last entry keeps only `left` of its 14 bytes, and whose payload
    length says so, as a server that counts more pets than it sends may write it."""
    packet = warehouse_list(pets, count=count)[:-(14 - left)]
    return packet[:16] + struct.pack(">I", len(packet) - 20) + packet[20:]


END_PACKET = frame(0x000B0512, bytes(4))
seed("warehouse_cut_then_end_packet", WAREHOUSE,
     warehouse_list_cut_inside(many[:3], 6, count=5) + END_PACKET)
seed("warehouse_cut_then_end_packet_next_read", WAREHOUSE,
     warehouse_list_cut_inside(many[:3], 6, count=5), END_PACKET)
seed("warehouse_cut_across_end_packet", WAREHOUSE,
     warehouse_list_cut_inside(many[:3], 7, count=5) + END_PACKET)
seed("stored_pet_real", WAREHOUSE, stored_pet(989, 2, [(0x04A1, 5), (0x0022, 10)]))
seed("skill_candidates", 0, frame(0x000B000D, bytes(40)))
seed("pet_bag_six", BAG, bag_list(SIX_PETS))
seed("pet_bag_cut_in_third", BAG, bag_list(SIX_PETS[:3])[:250])
seed("pet_bag_count_seven", BAG, bag_list(SIX_PETS, count=7))
seed("skill_candidates_seven", BAG,
     frame(0x000B000D, bytes(12) + bytes([7]) + b"".join(
         struct.pack(">HH", code, 0) for code in (1, 2, 0x22, 0x12E, 0x12F, 0x1F1, 0x4A1))))
seed("battle_over", 0, frame(0x000B0004, b""))
seed("overuse", 0, frame(0x000B0001, "过于频繁，小宠物们也会累的哦！".encode("gbk")))
seed("two_packets_one_chunk", BAG, frame(0x00030004, bytes(4)) + frame(0x000B0069, bytes(10)))
seed("short_chunks", BAG | WAREHOUSE, b"", b"\x95", b"\x95\x27\x00\x00\x00\x0b\x00",
     b"\x95\x27\x00\x00\x00\x0b\x00\x69")
seed("lying_length", BAG, frame(0x000B0069, bytes(4), length=0xFFFFFFFF))
seed("text_odd_lengths", TEXT | WAREHOUSE | BAG,
     b"95270000000B0067" + b"5" * 2863, b"ZZ", b"9527000000010002" + b"C" * 135,
     b"95270000000B00691CC7EBC7F3CAA7B0DCA3A1")
seed("busy_flags", BAG | WAREHOUSE | BAG_BUSY | WAREHOUSE_BUSY,
     frame(0x000B0069, bytes(10)), frame(0x000B0067, bytes(10)))

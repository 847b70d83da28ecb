#!/usr/bin/python3
"""Writes an instance-data file of one Corvanta array with COUNT volumes:

  make_big_array.py SOURCE OUT COUNT

SOURCE is an instance-data file (the shipped one). Every Corvanta record of
it is kept but its volumes and the associations of those volumes; the first
Corvanta volume is the pattern of the COUNT new ones (device ids 10000 and
on, in hexadecimal), and every association record that joins it to one
other, not volume-specific instance (its pool, its system, ...) is written
once per new volume. Per-volume records of the kept volumes (their
statistics) and the Farlight records are left out."""
import copy
import re
import sys

from lxml import etree


def corvanta(inst):
    name = inst.get("Name") or ""
    return "FARL" not in name and "Farl_" not in name and "Farlight" not in name


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    tree = etree.parse(source)
    root = tree.getroot()
    volume_class = None
    pattern = None
    for cls in root.findall("Class"):
        if cls.get("Name") == "Corv_StorageVolume" and len(cls):
            volume_class, pattern = cls, cls.find("Instance")
            break
    if pattern is None:
        sys.exit("make_big_array: no Corv_StorageVolume record in " + source)
    device = pattern.find("Property[@Name='DeviceID']").text
    element_name = pattern.find("Property[@Name='ElementName']")
    # The device id as a key of a name, plain or inside an escaped reference.
    key = re.compile(r"(DeviceID\\*=)" + re.escape(device) + r"(?=$|[%\\\"])")
    volumes = set()
    for inst in volume_class.findall("Instance"):
        volumes.add(inst.find("Property[@Name='DeviceID']").text)

    # A volume's id as a key or as the last part of a composed id (its
    # statistics' "...+Volume+<id>").
    def mentions(text, ids):
        return any(re.search(r"(?:DeviceID\\*=|\+)" + re.escape(i) + r"(?=$|[%\\\"+])", text or "")
                   for i in ids)

    pattern_links = []
    for cls in root.findall("Class"):
        for inst in list(cls.findall("Instance")):
            name = inst.get("Name") or ""
            refs = [p for p in inst.findall("Property") if p.get("Type") == "REFERENCE"]
            if not corvanta(inst):
                cls.remove(inst)
            elif cls is volume_class:
                cls.remove(inst)
            elif refs and mentions(name, volumes):
                ends = [p.text or "" for p in refs]
                if mentions(name, [device]) and sum(1 for e in ends if mentions(e, volumes)) == 1:
                    pattern_links.append((cls, inst))
                cls.remove(inst)
            elif mentions(name, volumes):
                cls.remove(inst)
        if len(cls) == 0 and cls is not volume_class:
            root.remove(cls)

    def renamed(element, new_id):
        made = copy.deepcopy(element)
        made.set("Name", key.sub(lambda m: m.group(1) + new_id, made.get("Name")))
        for p in made.findall("Property"):
            if p.text and (p.get("Type") == "REFERENCE" or p.get("Name") in ("DeviceID", "Name")):
                p.text = key.sub(lambda m: m.group(1) + new_id, p.text)
                if p.text == device:
                    p.text = new_id
        return made

    for n in range(count):
        new_id = "%05X" % (0x10000 + n)
        volume = renamed(pattern, new_id)
        if element_name is not None:
            volume.find("Property[@Name='ElementName']").text = "bench_vol_%05d" % n
        wwn = volume.find("Property[@Name='VantorWWN']")
        if wwn is not None and wwn.text:
            wwn.text = wwn.text[: -5] + new_id
        volume_class.append(volume)
        for cls, link in pattern_links:
            cls.append(renamed(link, new_id))
    for cls, _ in pattern_links:
        if cls.getparent() is None:
            root.append(cls)
    tree.write(out, xml_declaration=True, encoding="UTF-8")


if __name__ == "__main__":
    main()

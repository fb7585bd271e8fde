# view.py - what a player sees, read from one `dump view`.
#
# The game lists the nodes that are shown (visible, not see-through), each
# before its children with the index of its parent; this gives every node the
# class names of its ancestors, so that the player can ask "is a loan offer
# open", "where is the button showing loan.png", "what does the money label
# say". Nodes off screen are kept: a scrolled list's rows are still there.

import re


class Node:
    __slots__ = ("type", "image", "text", "centre", "size", "enabled", "touch", "percent", "parent")

    def __init__(self, raw, parent):
        self.type = raw["type"]
        self.image = raw.get("image", "")
        self.text = raw.get("text", "")
        c = raw.get("centre") or [0, 0]
        self.centre = (float(c[0]), float(c[1]))
        self.size = tuple(raw.get("size", [0, 0]))
        self.touch = raw.get("touch", False)
        self.percent = raw.get("percent")  # how full a progress timer (a repayment clock) is
        self.parent = parent  # the shown node it hangs from
        # A menu item's pictures are its children: they share its state.
        self.enabled = raw.get("enabled", True) and (parent is None or parent.enabled)

    def under(self, type_name):
        """Whether an ancestor is of class `type_name`."""
        p = self.parent
        while p is not None:
            if p.type == type_name:
                return True
            p = p.parent
        return False

    def __repr__(self):
        what = self.image or self.text[:30] or ""
        return "<%s %s at (%.0f, %.0f)%s>" % (self.type, what, self.centre[0], self.centre[1],
                                              "" if self.enabled else " disabled")


class View:
    def __init__(self, dump):
        self.stack = dump.get("stack", [])
        self.height = dump.get("size", [640, 1136])[1]
        self.all_types = set(dump.get("types", []))
        self.nodes = []
        for raw in dump.get("nodes", []):
            p = raw.get("parent", -1)
            self.nodes.append(Node(raw, self.nodes[p] if 0 <= p < len(self.nodes) else None))
        self.types = set(n.type for n in self.nodes)

    # --- questions ---

    def has(self, type_name):
        return type_name in self.types

    def exists(self, type_name):
        """The class is in the tree, drawn or not (a modal still fading in)."""
        return type_name in self.all_types

    def images(self, name, under=None):
        return [n for n in self.nodes if n.image == name and (under is None or n.under(under))]

    def image(self, name, under=None):
        found = self.images(name, under)
        return found[-1] if found else None

    def texts(self, pattern, under=None):
        rx = re.compile(pattern)
        return [n for n in self.nodes if n.text and rx.search(n.text) and (under is None or n.under(under))]

    def text(self, pattern, under=None):
        found = self.texts(pattern, under)
        return found[-1] if found else None

    def of_type(self, type_name, under=None):
        return [n for n in self.nodes if n.type == type_name and (under is None or n.under(under))]

    def button(self, image, under=None):
        """The menu item showing `image`, when it can be pressed."""
        for n in reversed(self.nodes):
            if n.image == image and (under is None or n.under(under)):
                return n
        return None

    def item_enabled(self, image):
        """Whether the menu item that shows `image` reports itself enabled."""
        found = self.button(image)
        return found is not None and found.enabled

    def top_modal(self):
        return self.stack[-1] if self.stack else ""


def yen(text):
    """The amount in a label such as "￥1,200,000" or "1,200,000円"; None when there is none."""
    m = re.search(r"([0-9][0-9,]*)", text or "")
    return int(m.group(1).replace(",", "")) if m else None

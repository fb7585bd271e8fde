# view.py - what a player sees, read from one `dump tree`.
#
# Flattens the scene tree into the nodes that are drawn (visible, not fully
# transparent, on screen), in drawing order, each with the class names of its
# ancestors, so that the player can ask "is a loan offer open", "where is the
# button showing loan.png", "what does the money label say".

import re

class Node:
    __slots__ = ("type", "image", "text", "centre", "size", "enabled", "opacity", "path", "scale", "parent")

    def __init__(self, raw, path, opacity):
        self.type = raw["type"]
        self.image = raw.get("image", "")
        self.text = raw.get("text", "")
        c = raw.get("centre") or raw.get("world") or [0, 0]
        self.centre = (float(c[0]), float(c[1]))
        self.size = tuple(raw.get("size", [0, 0]))
        self.scale = tuple(raw.get("scale", [1, 1]))
        self.enabled = raw.get("enabled", True)
        self.opacity = opacity
        self.path = path  # class names from the running scene down to the parent
        self.parent = None  # the nearest drawn ancestor
    def under(self, type_name):
        return type_name in self.path

    def __repr__(self):
        what = self.image or self.text[:30] or ""
        return "<%s %s at (%.0f, %.0f)%s>" % (self.type, what, self.centre[0], self.centre[1],
                                              "" if self.enabled else " disabled")


class View:
    def __init__(self, tree):
        self.tree = tree
        self.stack = tree.get("stack", [])
        self.height = tree.get("size", [640, 1136])[1]
        self.nodes = []
        self.types = set()
        self.all_types = set()
        for root in (tree.get("running"), tree.get("overlay")):
            if root:
                self._walk(root, (), 255, True, True, None)

    def _walk(self, raw, path, parent_opacity, drawn, enabled, parent):
        self.all_types.add(raw["type"])
        visible = drawn and raw.get("visible", True)
        opacity = parent_opacity * raw.get("opacity", 255) // 255
        if raw["type"] == "Label" and opacity == 0 and parent_opacity > 0:
            # A typewriter label is see-through itself; its letters show.
            letters = [c for c in raw.get("children", []) if c.get("visible", True) and c.get("opacity", 0) > 0]
            if letters:
                opacity = parent_opacity
        # A menu item's pictures are its children: they share its state.
        enabled = enabled and raw.get("enabled", True)
        if visible and opacity > 0:
            node = Node(raw, path, opacity)
            node.enabled = enabled
            node.parent = parent
            parent = node
            # Kept even when off screen: a scrolled list's rows are still there.
            self.nodes.append(node)
            self.types.add(node.type)
        if raw["type"] == "Label":
            return  # its letters are the label's text
        child_path = path + (raw["type"],)
        for c in raw.get("children", []):
            self._walk(c, child_path, opacity, visible, enabled, parent)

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

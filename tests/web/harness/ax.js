// The page as a screen reader gets it: Chromium's accessibility tree over CDP, tied to the DOM.
export async function accessibleNodes(s, selector) {
    await s.client.send('Accessibility.enable');
    await s.client.send('DOM.enable');
    const { nodes } = await s.client.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const byBackend = new Map(nodes.filter((n) => n.backendDOMNodeId).map((n) => [n.backendDOMNodeId, n]));
    const { root } = await s.client.send('DOM.getDocument', { depth: 0 });
    const { nodeIds } = await s.client.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector });
    const value = (field) => (field && field.value !== undefined ? String(field.value) : '');
    const property = (n, name) => n.properties?.find((p) => p.name === name)?.value?.value;
    const texts = (n) => {
        const out = [];
        const walk = (x) => {
            if (!x || x.ignored) {
                return;
            }
            if (x.role?.value === 'StaticText' || x.role?.value === 'InlineTextBox') {
                if (x.role.value === 'StaticText') {
                    out.push(value(x.name));
                }
                return;
            }
            (x.childIds ?? []).forEach((id) => walk(byId.get(id)));
        };
        (n.childIds ?? []).forEach((id) => walk(byId.get(id)));
        return out.join('');
    };
    const live = (n) => {
        for (let x = n; x; x = byId.get(x.parentId)) {
            const l = property(x, 'live');
            if (l) {
                return l;
            }
        }
        return 'off';
    };
    const out = [];
    for (const nodeId of nodeIds) {
        const { node } = await s.client.send('DOM.describeNode', { nodeId });
        const attrs = {};
        for (let i = 0; i < (node.attributes ?? []).length; i += 2) {
            attrs[node.attributes[i]] = node.attributes[i + 1];
        }
        const ax = byBackend.get(node.backendNodeId);
        out.push({
            attrs,
            ignored: !ax || Boolean(ax.ignored),
            role: ax ? value(ax.role) : '',
            name: ax ? value(ax.name) : '',
            description: ax ? value(ax.description) : '',
            text: ax ? texts(ax) : '',
            live: ax ? live(ax) : 'off',
            modal: ax ? property(ax, 'modal') === true : false,
            focusable: ax ? property(ax, 'focusable') === true : false,
            disabled: ax ? property(ax, 'disabled') === true : false,
        });
    }
    return out;
}

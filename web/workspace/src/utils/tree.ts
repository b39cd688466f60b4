// Trees from flat lists.
type TreeNode = Record<string, unknown> & { id?: unknown; level?: number };

/** The roots of the tree a flat list describes through each element's parent key. */
export function list2Tree<T extends Record<string, unknown>>(
  list: T[] | null | undefined,
  parentKey: string,
  childrenKey: string,
  rootValue: unknown = null,
): T[] {
  const nodes = new Map<unknown, TreeNode>();
  const roots: TreeNode[] = [];
  const isRoot = (parent: unknown) =>
    rootValue === null ? parent === null || parent === undefined || parent === 0 : parent === rootValue;
  const nodeFor = (id: unknown) => {
    let node = nodes.get(id);
    if (!node) nodes.set(id, (node = { id, [childrenKey]: [] }));
    return node;
  };
  for (const element of list ?? []) {
    if (element.id === undefined || element.id === null) continue;
    const node = Object.assign(nodeFor(element.id), element, { [childrenKey]: nodeFor(element.id)[childrenKey] });
    const parent = element[parentKey];
    if (isRoot(parent)) roots.push(node);
    else (nodeFor(parent)[childrenKey] as TreeNode[]).push(node);
  }
  const setLevel = (node: TreeNode, level: number) => {
    node.level = level;
    for (const child of node[childrenKey] as TreeNode[]) setLevel(child, level + 1);
  };
  for (const root of roots) setLevel(root, 0);
  return roots as T[];
}

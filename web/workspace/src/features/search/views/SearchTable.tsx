// Stub until the search views land: the paper table reduced to title, authors and year.
export interface PaperRow {
  nodeId: string;
  node: { end: { data: { action: string; metadata: Record<string, unknown> } } };
}

export interface SearchTableProps {
  rows: PaperRow[];
  sessionId: string;
  mode?: 'project';
  hiddenColumnsKey?: string;
  onTitleClick?: (nodeId: string) => void;
}

export function SearchTable({ rows, onTitleClick }: SearchTableProps) {
  return (
    <table className="tsr-search-table">
      <tbody>
        {rows.map((row) => {
          const { action, metadata } = row.node.end.data;
          return (
            <tr key={row.nodeId}>
              <td>
                <button type="button" className="tsr-link" onClick={() => onTitleClick?.(row.nodeId)}>
                  {action}
                </button>
              </td>
              <td>{String(metadata.authors ?? '')}</td>
              <td>{String(metadata.year ?? '')}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

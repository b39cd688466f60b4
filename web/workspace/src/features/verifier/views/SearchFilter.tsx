// Stub until the result filter lands.
export interface SearchFilterProps {
  open: boolean;
  years: number[];
  criteria: string[];
  onApply: (filters: Record<string, unknown>) => void;
  onClose: () => void;
}

export function SearchFilter(_props: SearchFilterProps) {
  return null;
}

// The review's outline menu: numbered items that scroll to their section.
import { useRef } from 'react';

import { Loading } from '../../../components/Loading';
import { menuEntries, nodeTitle, type MenuEntry, type OutlineItem } from '../surveyContent';

export interface MenuProps {
  menuList: OutlineItem[];
  currentLang: string;
  /** The review could not be loaded or stopped: an outline that is not there is no longer coming. */
  failed?: boolean;
}

export interface MenuItemProps {
  level: number;
  index?: number;
  path: string;
  title: string;
  children?: MenuEntry[];
  onPick: (element: HTMLElement, title: string) => void;
}

const stripNumbering = (text: string) => text.replace(/^\s*[\d.\uFF0E\u3002]+\s*/, '').trim();

/**
 * The outline's text for a title: taxonomy titles often carry their own number ("2.1 Spectral
 * methods"), which the item's path already shows, and may hold markup, shown as its plain text.
 */
export const outlineText = (title: string, hasPath: boolean): string => {
  const plain = title.replace(/<\/?[A-Za-z][^<>]*>/g, '').replace(/\s+/g, ' ').trim();
  return hasPath ? stripNumbering(plain) || plain : plain;
};

export function MenuItem({ level, path, title, children = [], onPick }: MenuItemProps) {
  return (
    <>
      <div
        className="survey-menu-item"
        role="link"
        tabIndex={0}
        style={{ paddingLeft: level * 12 }}
        onClick={(event) => onPick(event.currentTarget, title)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onPick(event.currentTarget, title);
        }}
      >
        {path && <span className="survey-menu-path">{path} </span>}
        <span>{outlineText(title, !!path)}</span>
      </div>
      {children.map((child) => (
        <MenuItem key={`${child.path}-${child.key}`} level={child.level} path={child.path} title={child.title} children={child.children} onPick={onPick} />
      ))}
    </>
  );
}

export function Menu({ menuList, currentLang, failed = false }: MenuProps) {
  const wrapperRef = useRef<HTMLDivElement>(null);
  const entries = menuEntries(menuList);

  const onPick = (element: HTMLElement, title: string) => {
    for (const item of Array.from(wrapperRef.current?.querySelectorAll('.survey-menu-item') ?? []))
      item.classList.remove('active');
    const wanted = stripNumbering(title);
    for (const heading of Array.from(document.querySelectorAll<HTMLElement>('.survey-content-item-title'))) {
      if ((heading.textContent ?? '').includes(wanted)) heading.scrollIntoView?.({ behavior: 'smooth' });
    }
    element.classList.add('active');
  };

  return (
    <div id="surveyMenuWrapper" className="survey-menu" ref={wrapperRef}>
      <div className="survey-menu-title">{nodeTitle('Menu', currentLang)}</div>
      {entries.length === 0 ? (
        !failed && <Loading size={20} />
      ) : (
        entries.map((entry) => (
          <MenuItem key={`${entry.path}-${entry.key}`} level={entry.level} path={entry.path} title={entry.title} children={entry.children} onPick={onPick} />
        ))
      )}
    </div>
  );
}

export default Menu;

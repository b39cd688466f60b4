// The not-found page ("/404"): plain white (black in a dark colour scheme), outside the site's chrome.
import '@site/site.css';

export const metadata = { title: '404: This page could not be found.' };

export default function NotFound() {
  return (
    <div className="not-found">
      <div>
        <h1>404</h1>
        <h2>This page could not be found.</h2>
      </div>
    </div>
  );
}
